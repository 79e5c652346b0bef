#pragma once

#include "core/MainQueue.h"
#include "voice/SystemAudioRouter.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tovaro {

class AudioSystem;
class RemoteBarViewModel;
class VirtualMicInstallation;
struct AudioInputDeviceOption;

// Makes the loopback device (the virtual microphone, or BlackHole) the system default input
// while the remote's microphone is open, and returns to a real microphone afterwards, without
// ever overriding a microphone the user picked meanwhile. Publishes the audio part of the view
// model and logs every actual change of the default input with its reason ("MIC→", "MIC!",
// "MIC←").
//
// Main queue only.
class DefaultInputSwitcher {
public:
    static constexpr std::string_view installedDriverPath = "/Library/Audio/Plug-Ins/HAL/VendrelVirtualMic.driver";

    // `installedDriver` is where the installed driver bundle is looked for. Everything given must
    // outlive this object.
    DefaultInputSwitcher(MainQueue& queue, AudioSystem& audio, RemoteBarViewModel& vm,
        std::filesystem::path installedDriver = std::filesystem::path(installedDriverPath));
    ~DefaultInputSwitcher();
    DefaultInputSwitcher(const DefaultInputSwitcher&) = delete;
    DefaultInputSwitcher& operator=(const DefaultInputSwitcher&) = delete;

    // True only when this call changed the default input.
    bool switchDefaultInputToVirtualMic(std::string_view reason);
    void restoreFallbackInputDevice(std::string_view reason);
    // Re-reads everything the audio page shows.
    void refreshAudioInputState();
    // Where the virtual microphone is installed at user level (Linux): "installed" asks it
    // instead of looking for the driver bundle. Must outlive this object.
    void setInstallation(const VirtualMicInstallation* installation) { installation_ = installation; }
    // The names of this desk's loopback devices and favourite microphones (a Mac's by default).
    void setDeviceHints(const AudioDeviceHints& hints) { router_.setHints(hints); }

    // The delayed restore after a stream ended: after `seconds`, restores with `reason` if
    // `stillIdle` then says the microphone is still closed. Replaces a pending one.
    void scheduleRestore(double seconds, std::string_view reason, std::function<bool()> stillIdle);
    void cancelScheduledRestore();
    bool isRestoreScheduled() const { return restoreDefaultInputTimer_.isPending(); }

    // At launch, once the view model exists: shows the loopback device, refreshes, and puts back a
    // default input that an earlier run left on the loopback device.
    void applyLaunchRule();
    // After the configuration changed, was reset or imported: with automatic switching on and
    // the microphone idle, a default input left on the loopback device goes back to the fallback
    // with `reason`; then everything is re-read.
    void applyConfigurationRule(std::string_view reason, bool micIdle);
    // At termination, after the session was stopped: cancels the delayed restore and puts back a
    // switched default input.
    void restoreAtTermination();

    bool didSwitchDefaultInputToVirtualMic() const { return didSwitchDefaultInputToVirtualMic_; }
    const std::optional<std::string>& savedPriorInputUID() const { return savedPriorInputUID_; }
    const std::optional<double>& lastSwitchedToVirtualMicAt() const { return lastSwitchedToVirtualMicAt_; }
    // The current default input is a loopback device.
    bool isDefaultInputLoopback() const;

private:
    // Lists every input, monitors included, and publishes the microphones among them (no
    // loopback bridges, no monitors) as the ones to pick from.
    std::vector<AudioInputDeviceOption> publishPhysicalList();
    void forgetSwitch();
    void log(std::string_view code, std::string_view event, std::string summary, bool warning);

    MainQueue& queue_;
    AudioSystem& audio_;
    SystemAudioRouter router_;
    RemoteBarViewModel& vm_;
    std::filesystem::path installedDriver_;
    const VirtualMicInstallation* installation_ = nullptr;

    std::optional<std::string> savedPriorInputUID_;
    bool didSwitchDefaultInputToVirtualMic_ = false;
    std::optional<double> lastSwitchedToVirtualMicAt_;
    Timer restoreDefaultInputTimer_;
};

} // namespace tovaro
