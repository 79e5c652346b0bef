#pragma once

#include "platform/linux/LinuxAudioBackend.h"
#include "voice/AudioProperties.h"

#include "PrivatePulseServer.h"
#include "support/TempDir.h"
#include "support/WaitableManualQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tovaro::test {

// A private PulseAudio server with a desk microphone and speakers, and the application's sound
// side on it (LinuxAudio: the port, the virtual microphone, its installation in a temporary
// configuration folder) on a main queue the test runs.
struct PulseRig {
    PulseRig()
    {
        if (!server.isRunning()) return;
        settings.server = server.address();
        settings.startTimeoutSeconds = 5;
        settings.dropIn = {dir / "config", dir / "etc-default.pa"};
        audio = std::make_unique<LinuxAudio>(queue, settings);
    }

    PulseAudioHardware& hardware() { return audio->hardware(); }

    // The id of the device whose name (description) is `name` and which has an input (output).
    coreaudio::AudioObjectID device(const std::string& name, bool input)
    {
        using namespace coreaudio;
        const auto ids
            = AudioProperties::ids(hardware(), kAudioHardwarePropertyDevices).value_or(std::vector<AudioObjectID>{});
        for (AudioObjectID id : ids) {
            const auto scope = input ? kAudioObjectPropertyScopeInput : kAudioObjectPropertyScopeOutput;
            const auto streams = AudioProperties::dataSize(
                hardware(), id, AudioProperties::address(kAudioDevicePropertyStreams, scope));
            if (!streams || *streams == 0) continue;
            if (AudioProperties::stringValue(hardware(), id, AudioProperties::address(kAudioObjectPropertyName))
                == name)
                return id;
        }
        return kAudioObjectUnknown;
    }
    std::string defaultInputName()
    {
        using namespace coreaudio;
        const auto id = AudioProperties::uint32Value(
            hardware(), kAudioObjectSystemObject, AudioProperties::address(kAudioHardwarePropertyDefaultInputDevice));
        if (!id) return "?";
        return AudioProperties::stringValue(hardware(), *id, AudioProperties::address(kAudioObjectPropertyName))
            .value_or("");
    }
    // Runs the main queue until `done`, for at most 20 s of real time.
    bool until(const std::function<bool()>& done) { return queue.runUntil(done, 20); }

    PrivatePulseServer server;
    WaitableManualQueue queue;
    TempDir dir;
    PulseAudioSettings settings;
    std::unique_ptr<LinuxAudio> audio;
};

} // namespace tovaro::test
