#pragma once

#include "app/MicInputIdleTracker.h"
#include "atvv/ATVVCodec.h"
#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "ui/SignalLogEntry.h"
#include "voice/ATVVCapabilities.h"
#include "voice/ATVVConnectionState.h"
#include "voice/SystemAudioRouter.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovaro {

class ATVVVoiceMonitor;
class AudioSystem;
class DefaultInputSwitcher;
class RemoteBarViewModel;
class VirtualMicAudioBridge;
struct ATVVADPCMDecoder;
struct MappedAction;

// The voice logic of the application: it turns the voice monitor's events into microphone
// sessions. Push-to-talk streams (the remote opens its microphone while the voice key is held)
// are decoded into the audio bridge with the default input switched to the virtual microphone,
// then drained and switched back. Hands-free sessions (the host opens the remote's microphone
// after a short tap, an fn shortcut or the manual switch) are kept open with keep-alives,
// re-opened every 54 s on short-packet firmware that cuts streams after 60 s, and ended by a
// watchdog when recording stops, when nobody records, after five minutes, or on request.
//
// It routes the voice key as the button "voice" through the delegate's button handling and
// runs every other action the delegate fires through the selection in front of it
// (coordinateTrigger). The delegate owns the collaborators and fills the hooks.
//
// Main queue only. Timers and delayed work re-check their conditions when they run and do
// nothing once this object is gone.
// How the configuration came to be replaced; each puts the default input back with its own reason.
enum class ConfigurationChange { edited, reset, imported };

class MicSessionCoordinator {
public:
    using Bytes = std::vector<uint8_t>;
    static constexpr double keepAliveInterval = 10.0;
    static constexpr double watchdogInterval = 0.5;
    static constexpr double drainDelay = 0.35;
    static constexpr double restoreDelay = 0.9;
    static constexpr double keyAfterSwitchDelay = 0.025;
    static constexpr double sessionCap = 300.0;
    static constexpr double segmentLimit = 54.0;
    static constexpr double segmentGapMinimumAge = 5.0;
    static constexpr double segmentGapLimit = 2.2;
    static constexpr double segmentReopenDelay = 0.12;
    static constexpr double shortTapWithoutPackets = 2.0;
    static constexpr double shortTapAlways = 0.7;

    // Everything given must outlive this object.
    MicSessionCoordinator(MainQueue& queue, ATVVVoiceMonitor& monitor, VirtualMicAudioBridge& bridge,
        AudioSystem& audio, ATVVADPCMDecoder& decoder, RemoteBarViewModel& vm, DefaultInputSwitcher& inputs);
    ~MicSessionCoordinator();
    MicSessionCoordinator(const MicSessionCoordinator&) = delete;
    MicSessionCoordinator& operator=(const MicSessionCoordinator&) = delete;

    // ---- Hooks the delegate fills (an unset hook is skipped).
    // The button routing's two entries, for the voice key.
    std::function<void(const std::string& code, const std::string& rawHex, SignalChannel channel)> handleButtonDown;
    std::function<void(const std::string& code, const std::string& rawHex, SignalChannel channel)> handleButtonUp;
    // The menu-bar icon reflects whether the microphone is open.
    std::function<void()> updateStatusIcon;

    // ---- Handlers of the voice monitor's callbacks.
    void handleStateChanged(ATVVConnectionState state);
    void handleCapabilities(const ATVVCapabilities& caps);
    void handleAudioSync(ATVVCodec codec, uint16_t sequence, int16_t predictor, uint8_t stepIndex);
    void handleAudioStart(uint8_t reason, ATVVCodec codec, uint8_t streamID, const Bytes& bytes);
    void handleAudioStop(uint8_t reason, const Bytes& bytes);
    void handleAudioPacket(const Bytes& bytes);
    void handleVoicePressed(const Bytes& bytes);
    void handleVoiceReleased(const Bytes& bytes);

    // ---- Session operations.
    void beginHostHandsFreeMic(std::string_view reason, bool autoTrackInputClient);
    void stopMicBridgeSession(bool sendClose);
    void scheduleAudioBridgeDrain();
    void tickMicWatchdog();

    // The selection in front of the delegate's trigger: decides whether the microphone opens or
    // closes around `perform` (which runs the action, logs and re-arms its repeat) for the voice
    // key, a plain Escape and fn shortcuts. `perform` may run a little later (after a switch of
    // the default input), so it must own what it uses.
    void coordinateTrigger(const MappedAction& action, std::string_view code, std::function<void()> perform);

    // The view model's manual microphone switch.
    void toggleManualMic();
    // At launch, once the view model holds the configuration: the decoder flag, then the default
    // input's launch rule.
    void applyLaunchRules();
    // The configuration in the view model was replaced: the decoder flag; after an edit (not a
    // reset or an import) a disabled bridge ends the session; then the default input's
    // configuration rule, with the reason that names the change.
    void applyConfiguration(ConfigurationChange change);
    // At termination: closes the remote's microphone and puts the default input back.
    void shutdown();

    // ---- State, for the delegate and tests.
    bool hostMicActive() const { return hostMicActive_; }
    bool hasPendingAudioSync() const { return hasPendingAudioSync_; }
    bool suppressNextVoiceKeyStop() const { return suppressNextVoiceKeyStop_; }
    ATVVCodec activeCodec() const { return activeCodec_; }
    int packetsInCurrentStream() const { return packetsInCurrentStream_; }
    const std::optional<double>& hostMicSessionStartedAt() const { return hostMicSessionStartedAt_; }
    const std::optional<double>& hostMicSegmentStartedAt() const { return hostMicSegmentStartedAt_; }
    const std::optional<double>& lastAudioPacketAt() const { return lastAudioPacketAt_; }
    const MicInputIdleTracker& micInputIdleTracker() const { return micInputIdleTracker_; }
    bool isDrainScheduled() const { return micStopDrainTimer_.isPending(); }

private:
    void applyDecoderFlag();
    bool bridgeEnabled() const;
    bool isMicStreaming() const;
    // The remainder of the short pause after a switch of the default input, if any is left.
    std::optional<double> delayAfterSwitch() const;
    void runAfterSwitchDelay(std::function<void()> work);
    void refreshStatusIcon();
    void log(SignalChannel channel, std::string_view code, std::string rawHex, std::string_view event,
        std::string summary, bool warning = false);
    void reopenSegment();
    // Runs `work` later on the main queue unless this object is gone by then.
    Timer later(double seconds, std::function<void()> work);

    MainQueue& queue_;
    ATVVVoiceMonitor& monitor_;
    VirtualMicAudioBridge& bridge_;
    SystemAudioRouter router_;
    ATVVADPCMDecoder& decoder_;
    RemoteBarViewModel& vm_;
    DefaultInputSwitcher& inputs_;

    ATVVCodec activeCodec_ = ATVVCodec::adpcm16k;
    bool hasPendingAudioSync_ = false;
    int packetsInCurrentStream_ = 0;
    std::optional<double> physicalVoicePressAt_;
    bool hostMicActive_ = false;
    std::optional<double> hostMicSessionStartedAt_;
    std::optional<double> hostMicSegmentStartedAt_;
    std::optional<double> lastAudioPacketAt_;
    Timer micKeepAliveTimer_;
    Timer micStopDrainTimer_;
    Timer micWatchdogTimer_;
    MicInputIdleTracker micInputIdleTracker_;
    Timer segmentReopenTimer_;
    bool suppressNextVoiceKeyStop_ = false;
    Lifetime life_;
};

} // namespace tovaro
