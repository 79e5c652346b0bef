/*
 * Wraps the simulated machine's process launcher, workspace, event poster and audio system so that
 * each effect the application causes is reported to an observer and still carried out by the
 * wrapped object. The launcher and the workspace report a request before forwarding it. The audio
 * system instead takes over the inner system's notification callbacks for its lifetime. It also
 * wraps each playback stream it opens in a Stream that reports start and stop changes back through
 * its owner, so the owner must outlive every stream.
 */
#include "app/sim/TranscribingPorts.h"

#include <algorithm>

namespace tovaro::sim {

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
    // A shell command is reported as the shell run with "-lc" and the command: with shell
    // "/bin/sh", runShellCommand("ls") is reported as path "/bin/sh" with arguments "-lc", "ls".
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

TranscribingEventPoster::TranscribingEventPoster(EventPoster& inner, Observer observer)
    : inner_(inner)
    , observer_(std::move(observer))
{
}

// The inner stream, reporting when it starts and stops playing.
class TranscribingAudioSystem::Stream final : public PlaybackStream {
public:
    Stream(const TranscribingAudioSystem& owner, std::unique_ptr<PlaybackStream> inner, std::string outputName)
        : owner_(owner)
        , inner_(std::move(inner))
        , outputName_(std::move(outputName))
    {
    }
    // Stopped here, so that a stream that goes while it plays is reported as stopped.
    ~Stream() override { stop(); }

    bool start() override
    {
        // Only a change from stopped to playing is reported, so starting a stream that already
        // runs, or one whose start fails, adds nothing.
        const bool wasRunning = inner_->isRunning();
        const bool running = inner_->start();
        if (running && !wasRunning) owner_.playbackChanged(true, outputName_);
        return running;
    }
    void stop() override
    {
        // Read before stopping: a stream that was not running reports nothing, which keeps the
        // destructor's stop silent after an explicit stop.
        const bool wasRunning = inner_->isRunning();
        inner_->stop();
        if (wasRunning) owner_.playbackChanged(false, outputName_);
    }
    bool isRunning() const override { return inner_->isRunning(); }
    const std::string& output() const override { return inner_->output(); }
    uint64_t underruns() const override { return inner_->underruns(); }

private:
    const TranscribingAudioSystem& owner_;
    std::unique_ptr<PlaybackStream> inner_;
    const std::string outputName_;
};

TranscribingAudioSystem::TranscribingAudioSystem(AudioSystem& inner)
    : inner_(inner)
{
    // These assignments replace any callbacks the inner system had; the destructor clears them so
    // the inner system never calls into a destroyed wrapper.
    inner_.onDevicesChanged = [this] {
        if (onDevicesChanged) onDevicesChanged();
    };
    inner_.onDefaultInputChanged = [this](const std::optional<AudioDevice>& input) {
        // The observer hears of the change first, with an empty name when there is no default
        // input; then the application's own callback gets the device itself.
        if (observer_.defaultInputChanged) observer_.defaultInputChanged(input ? input->description : std::string());
        if (onDefaultInputChanged) onDefaultInputChanged(input);
    };
}

TranscribingAudioSystem::~TranscribingAudioSystem()
{
    inner_.onDevicesChanged = nullptr;
    inner_.onDefaultInputChanged = nullptr;
}

std::unique_ptr<PlaybackStream> TranscribingAudioSystem::openPlayback(
    const std::string& output, const PlaybackFormat& format, PlaybackStream::Render render)
{
    auto stream = inner_.openPlayback(output, format, std::move(render));
    // A failed open is passed on as null, unwrapped, so it never reports playback.
    if (!stream) return nullptr;
    // The name as it is now: a stream that outlives its device still reports what it played into.
    const auto outputs = inner_.outputs();
    const auto found
        = std::find_if(outputs.begin(), outputs.end(), [&](const AudioDevice& device) { return device.id == output; });
    // An output id missing from the current outputs is reported by the id itself.
    return std::make_unique<Stream>(*this, std::move(stream), found == outputs.end() ? output : found->description);
}

void TranscribingAudioSystem::playbackChanged(bool playing, const std::string& outputName) const
{
    if (observer_.playbackChanged) observer_.playbackChanged(playing, outputName);
}

} // namespace tovaro::sim
