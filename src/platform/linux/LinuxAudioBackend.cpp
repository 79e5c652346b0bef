/*
 * Builds the audio of the `--audio` switch. A forced `sim` never touches the server; otherwise
 * LinuxAudio connects, sets up the drop-in and virtual microphone and waits for its devices, and
 * makeAudioBackend then reads whether the server answered to choose the backend and word the log
 * line. While it lives, LinuxAudio turns server loss and return into signal-log rows.
 */
#include "platform/linux/LinuxAudioBackend.h"

#include "platform/linux/LinuxAudioTexts.h"

namespace tovaro {

namespace texts = linuxAudioTexts;

std::optional<AudioOption> audioOptionFromString(std::string_view text)
{
    // Matching is exact and case-sensitive: "Pulse" gives nullopt.
    if (text == "auto") return AudioOption::automatic;
    if (text == "pulse") return AudioOption::pulse;
    if (text == "sim") return AudioOption::sim;
    return std::nullopt;
}

AudioBackend chooseAudioBackend(AudioOption option, const AudioBackendProbe& probe)
{
    switch (option) {
    case AudioOption::pulse:
        return AudioBackend::pulse;
    case AudioOption::sim:
        return AudioBackend::sim;
    case AudioOption::automatic:
        break;
    }
    // Only `auto` gets here, so the probe decides.
    return probe.serverAnswers ? AudioBackend::pulse : AudioBackend::sim;
}

PulseAudioSettings pulseAudioSettingsFromEnvironment()
{
    PulseAudioSettings settings;
    // The server stays empty, which means the session's default server.
    settings.dropIn.configHome = PulseVirtualMicDropIn::defaultConfigHome();
    return settings;
}

LinuxAudio::LinuxAudio(MainQueue& queue, const PulseAudioSettings& settings)
{
    PulseAudioSystem::Options options;
    options.connection.server = settings.server;
    options.startTimeoutSeconds = settings.startTimeoutSeconds;
    system_ = std::make_unique<PulseAudioSystem>(queue, options);
    // The lambdas below hold raw pointers; the destructor resets the microphone, then the drop-in,
    // then the system, so each target outlives whoever calls it.
    PulseAudioSystem* system = system_.get();
    installation_
        = std::make_unique<PulseVirtualMicDropIn>(queue, settings.dropIn, [system] { return system->isPipeWire(); });
    PulseVirtualMicDropIn* installation = installation_.get();
    virtualMicrophone_ = std::make_unique<PulseVirtualMicrophone>(
        system_->connection(), [installation] { return installation->isInstalled(); });
    // The chain stops at the first failure, and virtualMicReady_ stays false when the server is
    // not connected.
    if (system_->isConnected()) {
        // The new devices are in the picture before anyone reads it.
        virtualMicReady_ = virtualMicrophone_->ensure(settings.startTimeoutSeconds)
            && system_->waitForDevice(PulseVirtualMicrophone::sourceName, true, settings.startTimeoutSeconds)
            && system_->waitForDevice(PulseVirtualMicrophone::sinkName, false, settings.startTimeoutSeconds);
    }
    // The destructor clears this first, since it captures `this`.
    system_->onConnectionChanged = [this](bool connected) {
        // With no listener the row is dropped.
        if (!onRow) return;
        if (connected) {
            onRow({std::string(texts::codeBack), std::string(texts::serverBack), std::string(texts::serverBackSummary),
                false});
        } else {
            onRow({std::string(texts::codeLost), std::string(texts::serverLost), std::string(texts::serverLostSummary),
                true});
        }
    };
}

LinuxAudio::~LinuxAudio()
{
    system_->onConnectionChanged = nullptr;
    // The microphone goes first: removing it talks to the server through the audio system's connection.
    virtualMicrophone_.reset();
    installation_.reset();
    system_.reset();
}

MadeAudioBackend makeAudioBackend(AudioOption option, MainQueue& queue, const PulseAudioSettings& settings)
{
    MadeAudioBackend made;
    if (option == AudioOption::sim) {
        made.backend = AudioBackend::sim;
        made.logText = std::string(texts::simulated);
        return made;
    }
    // Built even for `auto`: connecting is the probe. When `auto` falls back to sim, `audio` is
    // destroyed on return and nothing of it is handed out.
    auto audio = std::make_unique<LinuxAudio>(queue, settings);
    const AudioBackendProbe probe{audio->isConnected()};
    made.backend = chooseAudioBackend(option, probe);
    if (made.backend == AudioBackend::sim) {
        made.logText = std::string(texts::noServerFallback);
        made.warning = true;
        return made;
    }
    // Only a forced `pulse` without an answering server reaches this: the audio is kept and goes
    // on trying.
    if (!probe.serverAnswers) {
        made.logText = std::string(texts::noServerRetrying);
        made.warning = true;
    } else if (!audio->isVirtualMicReady()) {
        made.logText = std::string(texts::usingServerPrefix) + audio->system().state().serverName + ", "
            + std::string(texts::virtualMicMissing);
        made.warning = true;
    } else {
        made.logText = std::string(texts::usingServerPrefix) + audio->system().state().serverName;
    }
    made.audio = std::move(audio);
    return made;
}

} // namespace tovaro
