#pragma once

#include "platform/linux/PulseAudioSystem.h"
#include "platform/linux/PulseVirtualMicDropIn.h"
#include "platform/linux/PulseVirtualMicrophone.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tovaro {

class MainQueue;

// The values of the `--audio` switch.
enum class AudioOption { automatic, pulse, sim };
// "auto", "pulse", "sim"; nullopt for anything else.
std::optional<AudioOption> audioOptionFromString(std::string_view text);

// The audio the application ends up with.
enum class AudioBackend { pulse, sim };

// What was found on this desktop.
struct AudioBackendProbe {
    bool serverAnswers = false;
    bool operator==(const AudioBackendProbe&) const = default;
};

// `auto` takes the sound server when one answers, else the simulated audio; a forced choice is
// taken as it is (a forced `pulse` keeps trying to reach the server).
AudioBackend chooseAudioBackend(AudioOption option, const AudioBackendProbe& probe);

struct PulseAudioSettings {
    // The server address; empty: the session's default server.
    std::string server;
    double startTimeoutSeconds = 2.0;
    PulseVirtualMicDropIn::Places dropIn;
};

// The settings of the session the program runs in: the default server and $XDG_CONFIG_HOME.
PulseAudioSettings pulseAudioSettingsFromEnvironment();

// One row of the signal log the backend asks for (system channel).
struct AudioBackendRow {
    std::string code;
    std::string event;
    std::string summary;
    bool warning = false;
    bool operator==(const AudioBackendRow&) const = default;
};

// The sound-server audio of a running application: the AudioSystem port, the user-level
// installation of the virtual microphone, and the virtual microphone itself, made at start and
// removed at the end of this object's life (unless installed). When the server goes away and
// comes back, `onRow` reports both (the microphone is made again by then).
//
// Threads: main queue. The audio system's onConnectionChanged belongs to this object.
class LinuxAudio {
public:
    LinuxAudio(MainQueue& queue, const PulseAudioSettings& settings);
    ~LinuxAudio();
    LinuxAudio(const LinuxAudio&) = delete;
    LinuxAudio& operator=(const LinuxAudio&) = delete;

    PulseAudioSystem& system() { return *system_; }
    PulseVirtualMicDropIn& installation() { return *installation_; }
    PulseVirtualMicrophone& virtualMicrophone() { return *virtualMicrophone_; }
    bool isConnected() const { return system_->isConnected(); }
    // Whether the virtual microphone was there (or made) at start.
    bool isVirtualMicReady() const { return virtualMicReady_; }

    std::function<void(const AudioBackendRow& row)> onRow;

private:
    std::unique_ptr<PulseAudioSystem> system_;
    std::unique_ptr<PulseVirtualMicDropIn> installation_;
    std::unique_ptr<PulseVirtualMicrophone> virtualMicrophone_;
    bool virtualMicReady_ = false;
};

struct MadeAudioBackend {
    AudioBackend backend = AudioBackend::sim;
    // The sound-server audio; null for `sim` (the caller keeps its simulated audio).
    std::unique_ptr<LinuxAudio> audio;
    // For the signal log: the backend in use, or why the server is not (then `warning`).
    std::string logText;
    bool warning = false;
};

// The audio of the `--audio` switch, made and checked: `auto` connects to the server and falls
// back to the simulated audio when none answers within the start timeout.
MadeAudioBackend makeAudioBackend(AudioOption option, MainQueue& queue, const PulseAudioSettings& settings);

} // namespace tovaro
