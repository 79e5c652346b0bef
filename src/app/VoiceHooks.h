#pragma once

#include <functional>
#include <string>

namespace tovaro {

// Where the microphone session and default-input handling join the delegate. The delegate calls
// these at the points of launch, configuration changes, callback wiring and shutdown where the
// microphone is concerned; the microphone coordination fills them in. An unset hook does
// nothing (an unset query answers false).
//
// Main queue only.
struct VoiceHooks {
    // Re-reads the audio input devices, the default input and the driver state into the view
    // model.
    std::function<void()> refreshAudioInputState;
    // Ends any microphone session; with `sendClose` the remote is told to close its microphone.
    std::function<void(bool sendClose)> stopMicBridgeSession;
    // Puts the default input back on a real microphone, logging `reason`.
    std::function<void(const std::string& reason)> restoreFallbackInputDevice;
    // A hands-free session opened by the application is running.
    std::function<bool()> isHostMicActive;
    // This run switched the default input to the virtual microphone and has not restored it.
    std::function<bool()> didSwitchDefaultInput;
    // Drops a pending restore of the default input (the restore at shutdown replaces it).
    std::function<void()> cancelRestoreDefaultInputTimer;
    // Fills the voice monitor's session callbacks (everything but onStateChanged) and the view
    // model's microphone and driver callbacks; called from wireCallbacks at their place, so
    // they too are wired before any monitor starts.
    std::function<void()> wireVoiceCallbacks;
};

} // namespace tovaro
