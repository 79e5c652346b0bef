#pragma once

#include "platform/AudioHardware.h"
#include "platform/AudioOutputUnit.h"
#include "platform/ProcessLauncher.h"
#include "platform/Workspace.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tovaro::sim {

// The simulator's process launcher as the application sees it: every program the application
// starts is reported (path and arguments, shell commands as the shell invocation they stand
// for), then handed to the simulated machine's launcher. Thread-safe when `inner` and the
// observer are.
class TranscribingProcessLauncher final : public ProcessLauncher {
public:
    using Observer = std::function<void(const std::string& path, const std::vector<std::string>& arguments)>;

    TranscribingProcessLauncher(ProcessLauncher& inner, std::string shell, Observer observer);

    void run(const std::string& path, const std::vector<std::string>& arguments) override;
    void runShellCommand(const std::string& command) override;

private:
    ProcessLauncher& inner_;
    std::string shell_;
    Observer observer_;
};

// The simulator's workspace as the application sees it: every request to open an application
// or a URL or to reveal a file is reported ("app", "url", "reveal" and the target), then handed
// to the simulated machine's workspace. Main queue only.
class TranscribingWorkspace final : public Workspace {
public:
    using Observer = std::function<void(std::string_view kind, const std::string& target)>;

    TranscribingWorkspace(Workspace& inner, Observer observer);

    std::string homeDirectory() const override { return inner_.homeDirectory(); }
    bool fileExists(const std::string& path) const override { return inner_.fileExists(path); }
    std::optional<std::string> applicationPath(const std::string& bundleIdentifier) const override
    {
        return inner_.applicationPath(bundleIdentifier);
    }
    void openApplication(const std::string& path) override;
    void openURL(const std::string& url) override;
    void revealInFileViewer(const std::string& path) override;

private:
    Workspace& inner_;
    Observer observer_;
};

// The simulator's audio hardware as the application sees it: everything goes to the simulated
// audio system, and the output units it makes report when they start playing into a device
// ("start:<device name>") and when they stop ("stop"; also when a running unit is disposed).
// The output unit is what the audio bridge plays through, so these are the bridge's starts and
// stops. Main queue only.
class TranscribingAudioHardware final : public AudioHardware {
public:
    using Observer = std::function<void(const std::string& text)>;
    using DeviceName = std::function<std::string(coreaudio::AudioObjectID device)>;

    TranscribingAudioHardware(AudioHardware& inner, DeviceName deviceName, Observer observer);

    std::optional<uint32_t> propertyDataSize(
        coreaudio::AudioObjectID object, const coreaudio::AudioObjectPropertyAddress& address) const override
    {
        return inner_.propertyDataSize(object, address);
    }
    std::optional<std::vector<uint8_t>> propertyData(coreaudio::AudioObjectID object,
        const coreaudio::AudioObjectPropertyAddress& address, uint32_t capacity) const override
    {
        return inner_.propertyData(object, address, capacity);
    }
    std::optional<std::string> stringProperty(
        coreaudio::AudioObjectID object, const coreaudio::AudioObjectPropertyAddress& address) const override
    {
        return inner_.stringProperty(object, address);
    }
    coreaudio::OSStatus setPropertyData(coreaudio::AudioObjectID object,
        const coreaudio::AudioObjectPropertyAddress& address, std::span<const uint8_t> data) override
    {
        return inner_.setPropertyData(object, address, data);
    }
    std::unique_ptr<AudioOutputUnit> newOutputUnit(const coreaudio::AudioComponentDescription& description) override;
    OperatingSystemVersion operatingSystemVersion() const override { return inner_.operatingSystemVersion(); }
    int32_t currentProcessId() const override { return inner_.currentProcessId(); }

private:
    AudioHardware& inner_;
    DeviceName deviceName_;
    Observer observer_;
};

} // namespace tovaro::sim
