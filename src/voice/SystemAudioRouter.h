#pragma once

#include "platform/AudioSystem.h"
#include "voice/AudioDeviceHints.h"
#include "voice/AudioInputDeviceOption.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tovaro {

// The machine's input devices as the microphone switching sees them: which devices exist, which
// are loopback bridges (the virtual microphone, BlackHole), which is the default input, which
// physical device to return to, and whether another process is recording.
//
// Holds no state beyond the audio system it asks and the desk's device names; every call asks
// afresh. Main queue only.
class SystemAudioRouter {
public:
    // A Mac's: "Vendrel" (the application's own virtual microphone) before "BlackHole".
    static const std::vector<std::string>& defaultLoopbackHints();
    // The microphones a Mac desk is likely to return to when nothing else says: "Wireless Mic
    // Rx", then "Studio Display".
    static const std::vector<std::string>& defaultFallbackHints();

    explicit SystemAudioRouter(AudioSystem& audio, AudioDeviceHints hints = AudioDeviceHints::macOS())
        : audio_(audio)
        , hints_(std::move(hints))
    {
    }

    const AudioDeviceHints& hints() const { return hints_; }
    void setHints(AudioDeviceHints hints) { hints_ = std::move(hints); }

    // The inputs that are no monitor of an output, in the system's order; loopback bridges are
    // those named by a loopback hint.
    std::vector<AudioInputDeviceOption> listInputDevices() const;
    // Every input in the system's order, the monitors of outputs included and marked (never as
    // loopback bridges, whatever their names): what the default input may be.
    std::vector<AudioInputDeviceOption> listInputSources() const;
    // True if any non-empty hint occurs in the name, ignoring case.
    static bool isLoopbackDeviceName(
        std::string_view name, std::span<const std::string> hints = defaultLoopbackHints());
    // The first device containing the first hint that matches any device (hint order wins over
    // device order), else the first loopback bridge; never a monitor.
    static std::optional<AudioInputDeviceOption> preferredLoopbackInputDevice(
        std::span<const AudioInputDeviceOption> devices,
        std::span<const std::string> preferredHints = defaultLoopbackHints());
    // The input that is the system default input, a monitor included; nullopt without one or
    // when it is not among the inputs.
    std::optional<AudioInputDeviceOption> defaultInputDevice() const;
    // True when the audio system accepted the new default input.
    bool setDefaultInputDevice(const std::string& uid) const;
    // The real microphone to return to: never a loopback bridge. `preferredName` (the user's
    // setting) may hold a device name or UID; then the UID that was default before the switch;
    // then the first device whose name holds one of `fallbackHints`, in the hints' order; then
    // the first non-virtual device; then the first device. A monitor is returned only when it is
    // named or was the default before: it is no microphone to guess.
    static std::optional<AudioInputDeviceOption> resolveFallbackDevice(std::span<const AudioInputDeviceOption> devices,
        std::string_view preferredName, const std::optional<std::string>& priorUID,
        std::span<const std::string> fallbackHints = defaultFallbackHints());
    // Whether a process other than this application is recording; nullopt when the system does
    // not tell.
    std::optional<bool> hasExternalRunningInputClient() const;

private:
    AudioSystem& audio_;
    AudioDeviceHints hints_;
};

} // namespace tovaro
