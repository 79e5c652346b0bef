#include "platform/linux/LinuxAudioBackend.h"

#include "platform/linux/LinuxAudioTexts.h"

namespace tovaro {

namespace texts = linuxAudioTexts;

std::optional<AudioOption> audioOptionFromString(std::string_view text)
{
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
    return probe.serverAnswers ? AudioBackend::pulse : AudioBackend::sim;
}

PulseAudioSettings pulseAudioSettingsFromEnvironment()
{
    PulseAudioSettings settings;
    settings.dropIn.configHome = PulseVirtualMicDropIn::defaultConfigHome();
    return settings;
}

LinuxAudio::LinuxAudio(MainQueue& queue, const PulseAudioSettings& settings)
{
    PulseAudioHardware::Options options;
    options.connection.server = settings.server;
    options.startTimeoutSeconds = settings.startTimeoutSeconds;
    hardware_ = std::make_unique<PulseAudioHardware>(queue, options);
    PulseAudioHardware* hardware = hardware_.get();
    installation_ = std::make_unique<PulseVirtualMicDropIn>(
        queue, settings.dropIn, [hardware] { return hardware->isPipeWire(); });
    PulseVirtualMicDropIn* installation = installation_.get();
    virtualMicrophone_ = std::make_unique<PulseVirtualMicrophone>(
        hardware_->connection(), [installation] { return installation->isInstalled(); });
    if (hardware_->isConnected()) {
        // The new devices are in the picture before anyone reads it.
        virtualMicReady_ = virtualMicrophone_->ensure(settings.startTimeoutSeconds)
            && hardware_->waitForDevice(PulseVirtualMicrophone::sourceName, true, settings.startTimeoutSeconds)
            && hardware_->waitForDevice(PulseVirtualMicrophone::sinkName, false, settings.startTimeoutSeconds);
    }
    hardware_->onConnectionChanged = [this](bool connected) {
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
    hardware_->onConnectionChanged = nullptr;
    // The microphone goes first: removing it talks to the server through the hardware's connection.
    virtualMicrophone_.reset();
    installation_.reset();
    hardware_.reset();
}

MadeAudioBackend makeAudioBackend(AudioOption option, MainQueue& queue, const PulseAudioSettings& settings)
{
    MadeAudioBackend made;
    if (option == AudioOption::sim) {
        made.backend = AudioBackend::sim;
        made.logText = std::string(texts::simulated);
        return made;
    }
    auto audio = std::make_unique<LinuxAudio>(queue, settings);
    const AudioBackendProbe probe{audio->isConnected()};
    made.backend = chooseAudioBackend(option, probe);
    if (made.backend == AudioBackend::sim) {
        made.logText = std::string(texts::noServerFallback);
        made.warning = true;
        return made;
    }
    if (!probe.serverAnswers) {
        made.logText = std::string(texts::noServerRetrying);
        made.warning = true;
    } else if (!audio->isVirtualMicReady()) {
        made.logText = std::string(texts::usingServerPrefix) + audio->hardware().state().serverName + ", "
            + std::string(texts::virtualMicMissing);
        made.warning = true;
    } else {
        made.logText = std::string(texts::usingServerPrefix) + audio->hardware().state().serverName;
    }
    made.audio = std::move(audio);
    return made;
}

} // namespace tovaro
