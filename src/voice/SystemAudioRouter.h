#pragma once

#include "platform/AudioHardware.h"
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
// Holds no state beyond the hardware it asks; every call reads CoreAudio afresh. A read that
// fails makes the device or process simply not count. Main queue only.
class SystemAudioRouter {
public:
    // "Vendrel" (the application's own virtual microphone) before "BlackHole".
    static const std::vector<std::string>& defaultLoopbackHints();
    static constexpr OperatingSystemVersion processObjectsSince = AudioHardware::processObjectsSince;

    explicit SystemAudioRouter(AudioHardware& hardware)
        : hardware_(hardware)
    {
    }

    // Devices with at least one input stream and a readable name and UID, in the system's order.
    std::vector<AudioInputDeviceOption> listInputDevices() const;
    // True if any non-empty hint occurs in the name, ignoring case.
    static bool isLoopbackDeviceName(
        std::string_view name, std::span<const std::string> hints = defaultLoopbackHints());
    // The first device containing the first hint that matches any device (hint order wins over
    // device order), else the first loopback bridge.
    static std::optional<AudioInputDeviceOption> preferredLoopbackInputDevice(
        std::span<const AudioInputDeviceOption> devices,
        std::span<const std::string> preferredHints = defaultLoopbackHints());
    // The listed input device that is the system default input; nullopt when it cannot be read
    // or is not among the input devices.
    std::optional<AudioInputDeviceOption> defaultInputDevice() const;
    // True when CoreAudio accepted the new default input.
    bool setDefaultInputDevice(coreaudio::AudioObjectID id) const;
    // The real microphone to return to: never a loopback bridge. `preferredName` (the user's
    // setting) may hold a device name or UID; then the UID that was default before the switch;
    // then "Wireless Mic Rx", "Studio Display", the first non-virtual device, the first device.
    static std::optional<AudioInputDeviceOption> resolveFallbackDevice(std::span<const AudioInputDeviceOption> devices,
        std::string_view preferredName, const std::optional<std::string>& priorUID);
    // Whether a process other than `excludingPID` (this application by default) is recording;
    // nullopt when it cannot be known (no process objects, as before macOS 14.2, or no list).
    std::optional<bool> hasExternalRunningInputClient() const;
    std::optional<bool> hasExternalRunningInputClient(int32_t excludingPID) const;

private:
    AudioHardware& hardware_;
};

} // namespace tovaro
