#pragma once

#include "platform/linux/LinuxAudioBackend.h"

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

    PulseAudioSystem& system() { return audio->system(); }

    // The id of the input (output) whose description is `name`; empty when there is none.
    std::string device(const std::string& name, bool input)
    {
        for (const AudioDevice& device : input ? system().inputs() : system().outputs()) {
            if (device.description == name) return device.id;
        }
        return {};
    }
    // The default input's description; "?" without one.
    std::string defaultInputName()
    {
        const auto id = system().defaultInput();
        if (!id) return "?";
        for (const AudioDevice& device : system().inputs()) {
            if (device.id == *id) return device.description;
        }
        return "";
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
