#include "app/sim/TranscribingPorts.h"

namespace tovaro::sim {

namespace {

// Forwards to the real unit and reports successful starts and stops.
class TranscribingOutputUnit final : public AudioOutputUnit {
public:
    TranscribingOutputUnit(std::unique_ptr<AudioOutputUnit> inner, TranscribingAudioHardware::DeviceName deviceName,
        TranscribingAudioHardware::Observer observer)
        : inner_(std::move(inner))
        , deviceName_(std::move(deviceName))
        , observer_(std::move(observer))
    {
    }
    ~TranscribingOutputUnit() override
    {
        if (running_) report("stop");
    }

    coreaudio::OSStatus setEnableIO(
        coreaudio::AudioUnitScope scope, coreaudio::AudioUnitElement element, bool enable) override
    {
        return inner_->setEnableIO(scope, element, enable);
    }
    coreaudio::OSStatus setCurrentDevice(coreaudio::AudioObjectID device) override
    {
        coreaudio::OSStatus status = inner_->setCurrentDevice(device);
        if (status == coreaudio::noErr) device_ = device;
        return status;
    }
    coreaudio::OSStatus setStreamFormat(coreaudio::AudioUnitScope scope, coreaudio::AudioUnitElement element,
        const coreaudio::AudioStreamBasicDescription& format) override
    {
        return inner_->setStreamFormat(scope, element, format);
    }
    coreaudio::OSStatus setRenderCallback(coreaudio::AudioUnitScope scope, coreaudio::AudioUnitElement element,
        coreaudio::AURenderCallback callback, void* refCon) override
    {
        return inner_->setRenderCallback(scope, element, callback, refCon);
    }
    coreaudio::OSStatus initialize() override { return inner_->initialize(); }
    coreaudio::OSStatus uninitialize() override { return inner_->uninitialize(); }
    coreaudio::OSStatus start() override
    {
        coreaudio::OSStatus status = inner_->start();
        if (status == coreaudio::noErr && !running_) {
            running_ = true;
            report("start:" + (deviceName_ ? deviceName_(device_) : std::string()));
        }
        return status;
    }
    coreaudio::OSStatus stop() override
    {
        coreaudio::OSStatus status = inner_->stop();
        if (running_) {
            running_ = false;
            report("stop");
        }
        return status;
    }

private:
    void report(const std::string& text)
    {
        if (observer_) observer_(text);
    }

    std::unique_ptr<AudioOutputUnit> inner_;
    TranscribingAudioHardware::DeviceName deviceName_;
    TranscribingAudioHardware::Observer observer_;
    coreaudio::AudioObjectID device_ = coreaudio::kAudioObjectUnknown;
    bool running_ = false;
};

} // namespace

TranscribingProcessLauncher::TranscribingProcessLauncher(ProcessLauncher& inner, std::string shell, Observer observer)
    : inner_(inner)
    , shell_(std::move(shell))
    , observer_(std::move(observer))
{
}

void TranscribingProcessLauncher::run(const std::string& path, const std::vector<std::string>& arguments)
{
    if (observer_) observer_(path, arguments);
    inner_.run(path, arguments);
}

void TranscribingProcessLauncher::runShellCommand(const std::string& command)
{
    if (observer_) observer_(shell_, {"-lc", command});
    inner_.runShellCommand(command);
}

TranscribingWorkspace::TranscribingWorkspace(Workspace& inner, Observer observer)
    : inner_(inner)
    , observer_(std::move(observer))
{
}

void TranscribingWorkspace::openApplication(const std::string& path)
{
    if (observer_) observer_("app", path);
    inner_.openApplication(path);
}

void TranscribingWorkspace::openURL(const std::string& url)
{
    if (observer_) observer_("url", url);
    inner_.openURL(url);
}

void TranscribingWorkspace::revealInFileViewer(const std::string& path)
{
    if (observer_) observer_("reveal", path);
    inner_.revealInFileViewer(path);
}

TranscribingAudioHardware::TranscribingAudioHardware(AudioHardware& inner, DeviceName deviceName, Observer observer)
    : inner_(inner)
    , deviceName_(std::move(deviceName))
    , observer_(std::move(observer))
{
}

std::unique_ptr<AudioOutputUnit> TranscribingAudioHardware::newOutputUnit(
    const coreaudio::AudioComponentDescription& description)
{
    auto unit = inner_.newOutputUnit(description);
    if (!unit) return nullptr;
    return std::make_unique<TranscribingOutputUnit>(std::move(unit), deviceName_, observer_);
}

} // namespace tovaro::sim
