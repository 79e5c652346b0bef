#pragma once

#include "platform/AudioSystem.h"
#include "platform/EventPoster.h"
#include "platform/ProcessLauncher.h"
#include "platform/Workspace.h"
#include "platform/sim/SimEventPoster.h"

#include <functional>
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

// Any event poster as the application sees it: every event posted is reported, after it was
// handed to `inner` (so a report means the event is on its way), in the simulated machine's
// terms; access, readiness and the cursor are the inner poster's. Safe from
// any thread when `inner` and the observer are.
class TranscribingEventPoster final : public EventPoster {
public:
    using Observer = std::function<void(const PostedEvent& event)>;

    TranscribingEventPoster(EventPoster& inner, Observer observer);

    EventAccess access() const override { return inner_.access(); }
    bool isReady() const override { return inner_.isReady(); }
    void post(const KeyStroke& stroke) override { forward(stroke); }
    void post(const TypedText& text) override { forward(text); }
    void post(const MediaKeyStroke& stroke) override { forward(stroke); }
    void post(const PointerEvent& event) override { forward(event); }
    void post(const ScrollEvent& event) override { forward(event); }
    std::optional<ScreenPoint> cursorPosition() const override { return inner_.cursorPosition(); }

private:
    template <class Event> void forward(const Event& event)
    {
        inner_.post(event);
        if (observer_) observer_(PostedEvent(event));
    }

    EventPoster& inner_;
    Observer observer_;
};

// Any audio system as the application sees it: every change of the default input is reported
// with the new input's name (empty for none), and every playback stream that starts or stops
// playing with the name of its output; everything else is the inner system's. Each stream it
// hands out must go before it. Main queue only.
class TranscribingAudioSystem final : public AudioSystem {
public:
    struct Observer {
        std::function<void(const std::string& inputName)> defaultInputChanged;
        std::function<void(bool playing, const std::string& outputName)> playbackChanged;
    };

    // Takes the inner system's notifications for as long as it lives and raises its own.
    explicit TranscribingAudioSystem(AudioSystem& inner);
    ~TranscribingAudioSystem() override;
    TranscribingAudioSystem(const TranscribingAudioSystem&) = delete;
    TranscribingAudioSystem& operator=(const TranscribingAudioSystem&) = delete;

    // Reports to `observer` from now on; an empty one reports to nobody.
    void setObserver(Observer observer) { observer_ = std::move(observer); }

    std::vector<AudioDevice> inputs() const override { return inner_.inputs(); }
    std::vector<AudioDevice> outputs() const override { return inner_.outputs(); }
    std::optional<std::string> defaultInput() const override { return inner_.defaultInput(); }
    bool setDefaultInput(const std::string& id) override { return inner_.setDefaultInput(id); }
    std::optional<std::vector<AudioRecording>> recordings() const override { return inner_.recordings(); }
    std::unique_ptr<PlaybackStream> openPlayback(
        const std::string& output, const PlaybackFormat& format, PlaybackStream::Render render) override;

private:
    class Stream;

    void playbackChanged(bool playing, const std::string& outputName) const;

    AudioSystem& inner_;
    Observer observer_;
};

} // namespace tovaro::sim
