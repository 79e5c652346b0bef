/*
 * Runs a log-streaming child process and turns its output into usage, redacted-packet, error and
 * running-state callbacks. Public methods enter Core's serial queue synchronously. The child's
 * reader threads pass output chunks through OutputBacklog into queue tasks tagged with a stream
 * id, and the queue splits, parses and attributes lines. Callbacks are posted to the main queue by
 * notify, which drops any whose generation has changed since. Exits and launch failures schedule a
 * relaunch on a main-queue timer, and destruction clears `owner` before shutdown tears everything
 * down.
 */
#include "macos/input/BTLEServerLogMonitor.h"

#include "core/SerialQueue.h"
#include "core/StreamingChildProcess.h"
#include "core/Text.h"
#include "macos/input/BTLEServerLogParser.h"
#include "input/HidUsageDecoder.h"
#include "macos/input/LogLineSplitter.h"
#include "input/RemoteInputTexts.h"
#include "input/ReportAttributionState.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>

namespace tovaro {

namespace {

// Output chunks read from the child but not yet handled on the serial queue. A reader waits
// while too many bytes are pending, so a child that writes faster than lines are parsed holds
// memory bounded instead of piling chunks up in the queue.
class OutputBacklog {
public:
    // A reader waits only while pending is at or above this limit, so one chunk can go past it:
    // with 1,000,000 pending, a 100,000-byte chunk is admitted, making 1,100,000, and the next
    // reader waits.
    static constexpr size_t limit = 1024 * 1024;

    // False once the stream was dropped: the chunk is not wanted any more.
    bool admit(size_t bytes)
    {
        std::unique_lock lock(mutex_);
        // close() also wakes waiters, so a reader blocked on a dropped stream returns false
        // instead of waiting forever.
        room_.wait(lock, [&] { return closed_ || pending_ < limit; });
        if (closed_) return false;
        pending_ += bytes;
        return true;
    }
    void consumed(size_t bytes)
    {
        {
            std::lock_guard lock(mutex_);
            // Called by the queue task before it parses the chunk, so room frees as soon as the
            // chunk is taken off the queue.
            pending_ -= bytes;
        }
        room_.notify_all();
    }
    void close()
    {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        room_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable room_;
    size_t pending_ = 0;
    bool closed_ = false;
};

} // namespace

// The monitor's state. Everything below `queue` is touched only on `queue`, except `owner`
// (main queue) and the constants. Tasks on `queue` and the child's threads refer to the core by
// plain pointer: the core joins those threads and drains `queue` before it goes. Main-queue
// tasks hold it weakly.
class BTLEServerLogMonitor::Core {
public:
    Core(MainQueue& main, std::string executable)
        : main(main)
        , executable(std::move(executable))
    {
    }

    // Runs `body` on the queue and waits for it; directly when already there.
    void onQueue(const std::function<void()>& body)
    {
        // Calling sync from a task already on the serial queue would make the queue wait for
        // itself.
        if (queue->isCurrent())
            body();
        else
            queue->sync(body);
    }

    void start();
    void stop();
    void shutdown();
    void feed(std::string_view chunk);
    void setTarget(std::optional<std::string> uuid);

    MainQueue& main;
    const std::string executable;
    std::weak_ptr<Core> weakSelf;
    std::atomic<BTLEServerLogMonitor*> owner{nullptr};

    // --- serial queue only
    ReportAttributionState attribution;
    LogLineSplitter splitter{lineLimit};
    struct Stream {
        uint64_t id = 0;
        std::shared_ptr<StreamingChildProcess> process;
        std::shared_ptr<OutputBacklog> backlog;
    };
    std::optional<Stream> stream;
    bool desiredRunning = false;
    uint64_t generation = 0;
    uint64_t lastStreamID = 0;
    bool closed = false;
    Timer retryTimer;
    // Ends dropped child processes; waiting for a child to die happens there, not on `queue`.
    std::unique_ptr<SerialQueue> reaper = std::make_unique<SerialQueue>("vendrel.remote.bluetooth-log.reaper");
    // Last member: destroyed first, running its remaining tasks while the state above exists.
    std::unique_ptr<SerialQueue> queue = std::make_unique<SerialQueue>(queueLabel);

private:
    void launch();
    void resetProcessState();
    void retry(const std::string& message);
    void receiveOutput(uint64_t streamID, const std::string& chunk);
    void receiveErrorText(uint64_t streamID, const std::string& text);
    void processExited(uint64_t streamID, ChildProcess::Exit exit);
    void parseLine(std::string_view line);
    void notify(std::function<void(BTLEServerLogMonitor&)> body);
};

void BTLEServerLogMonitor::Core::start()
{
    // A restart ends the old child and clears the splitter and dispatch memory; the generation
    // bump below drops callbacks still pending from the old stream.
    if (desiredRunning || stream) resetProcessState();
    retryTimer.cancel();
    desiredRunning = true;
    ++generation;
    launch();
}

void BTLEServerLogMonitor::Core::stop()
{
    // A stop when nothing is wanted leaves the generation alone, so only effective stops advance
    // it.
    if (!desiredRunning) return;
    desiredRunning = false;
    ++generation;
    retryTimer.cancel();
    resetProcessState();
    notify([](BTLEServerLogMonitor& monitor) {
        if (monitor.onRunningChanged) monitor.onRunningChanged(false);
    });
}

void BTLEServerLogMonitor::Core::shutdown()
{
    onQueue([this] {
        stop();
        // Runs even when stop() returned early, so shutdown clears the stream and line state in
        // every case.
        resetProcessState();
        // Set before the reaper goes, so a retry timer that enters the queue later finds launch()
        // refusing.
        closed = true;
        retryTimer.cancel();
        // Waits for every dropped child to end and its threads to finish. Their last chunks
        // only queue tasks here, which find no stream and do nothing.
        reaper.reset();
    });
}

void BTLEServerLogMonitor::Core::launch()
{
    if (!desiredRunning || stream || closed) return;

    // Ids are never reused, so chunks and exits from an earlier child compare unequal with
    // stream->id and are ignored.
    uint64_t id = ++lastStreamID;
    auto backlog = std::make_shared<OutputBacklog>();
    // A plain pointer is enough: shutdown joins the child threads through the reaper, and the
    // queue is destroyed before the rest of the core.
    Core* core = this;
    StreamingChildProcess::Handlers handlers;
    handlers.standardOutput = [core, id, backlog](std::string chunk) {
        size_t size = chunk.size();
        // Blocks this reader thread while the backlog is full; after close() the chunk is simply
        // dropped.
        if (!backlog->admit(size)) return;
        core->queue->async([core, id, backlog, size, chunk = std::move(chunk)] {
            backlog->consumed(size);
            core->receiveOutput(id, chunk);
        });
    };
    // Standard error is not throttled by the backlog; whitespace-only chunks raise no error.
    handlers.standardError = [core, id](std::string chunk) {
        auto text = text::trimmed(text::replacingInvalidUTF8(chunk));
        if (text.empty()) return;
        core->queue->async([core, id, text = std::move(text)] { core->receiveErrorText(id, text); });
    };
    handlers.exited = [core, id](ChildProcess::Exit exit) {
        core->queue->async([core, id, exit] { core->processExited(id, exit); });
    };

    int error = 0;
    auto process = StreamingChildProcess::launch(executable, arguments(), std::move(handlers), &error);
    // The launch error is turned into a message through the generic category, and retry()
    // schedules the next attempt.
    if (!process) {
        resetProcessState();
        retry(std::string(remoteInputTexts::logStreamLaunchFailedPrefix)
            + std::error_code(error, std::generic_category()).message());
        return;
    }
    stream = Stream{id, std::move(process), std::move(backlog)};
    notify([](BTLEServerLogMonitor& monitor) {
        if (monitor.onRunningChanged) monitor.onRunningChanged(true);
    });
}

void BTLEServerLogMonitor::Core::resetProcessState()
{
    if (stream) {
        stream->backlog->close();
        // Termination is requested here, but the process object moves to the reaper so that
        // waiting for the child to end happens off this queue.
        stream->process->requestTermination();
        if (reaper) {
            reaper->async([process = std::move(stream->process)]() mutable { process.reset(); });
        }
        // Once the reaper is gone after shutdown, the process is dropped together with the stream
        // here.
        stream.reset();
    }
    // Discards any unfinished line so the next stream's first line is not joined to the old tail.
    splitter.reset();
    // Dispatch memory and the held usage are per stream; the target UUID stays.
    attribution.lastDispatchUUID.reset();
    attribution.lastDispatchTime.reset();
    attribution.activeUsage.reset();
}

void BTLEServerLogMonitor::Core::retry(const std::string& message)
{
    if (!desiredRunning) return;
    notify([message](BTLEServerLogMonitor& monitor) {
        if (monitor.onError) monitor.onError(message);
    });
    // The timer relaunches only if no start or stop happened since: a retry at generation 3
    // followed by stop() (now 4) makes the timer do nothing.
    uint64_t expected = generation;
    // Keeps at most one relaunch pending.
    retryTimer.cancel();
    // The timer runs on the main queue and enters `queue` synchronously, so that the relaunch
    // and what it reports happen in the order of the main queue's time.
    retryTimer = main.after(retryDelay, [weak = weakSelf, expected] {
        auto core = weak.lock();
        if (!core) return;
        core->onQueue([&] {
            if (core->generation == expected) core->launch();
        });
    });
}

void BTLEServerLogMonitor::Core::receiveOutput(uint64_t streamID, const std::string& chunk)
{
    // Stale tasks from a replaced or stopped child end here.
    if (!stream || stream->id != streamID) return;
    feed(chunk);
}

void BTLEServerLogMonitor::Core::feed(std::string_view chunk)
{
    splitter.feed(chunk, [this](std::string_view line) { parseLine(line); });
}

void BTLEServerLogMonitor::Core::receiveErrorText(uint64_t streamID, const std::string& text)
{
    if (!stream || stream->id != streamID) return;
    notify([text](BTLEServerLogMonitor& monitor) {
        if (monitor.onError) monitor.onError(text);
    });
}

void BTLEServerLogMonitor::Core::processExited(uint64_t streamID, ChildProcess::Exit exit)
{
    if (!stream || stream->id != streamID) return;
    resetProcessState();
    notify([](BTLEServerLogMonitor& monitor) {
        if (monitor.onRunningChanged) monitor.onRunningChanged(false);
    });
    retry(std::string(remoteInputTexts::logStreamExitedPrefix) + std::to_string(static_cast<int32_t>(exit.status))
        + std::string(remoteInputTexts::codeSuffix));
}

void BTLEServerLogMonitor::Core::parseLine(std::string_view line)
{
    // Strips the carriage return of CRLF-terminated lines before parsing.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto parsed = BTLEServerLogParser::parse(text::replacingInvalidUTF8(line));
    if (!parsed) return;
    // The main queue's clock timestamps dispatches and report checks, so attribution compares
    // times from one source.
    double now = main.now();

    if (auto dispatch = parsed->asDispatch()) {
        attribution.recordDispatch(dispatch->deviceUUID, now);
    } else if (auto report = parsed->asReport()) {
        auto usage = HidUsageDecoder::decodeUsage(report->reportID, report->bytes);
        if (!usage) return;
        if (!attribution.shouldAccept(*usage, now)) return; // another device's report
        // Usage 0 means every key released, so nothing counts as held afterwards.
        attribution.activeUsage = *usage == 0 ? std::nullopt : std::optional<uint16_t>(*usage);
        notify([usage = *usage, reportID = report->reportID, bytes = report->bytes](BTLEServerLogMonitor& monitor) {
            if (monitor.onUsageEvent) monitor.onUsageEvent(usage, reportID, bytes);
        });
    } else if (auto redacted = parsed->asRedacted()) {
        notify([reportID = redacted->reportID](BTLEServerLogMonitor& monitor) {
            if (monitor.onRedactedPacket) monitor.onRedactedPacket(reportID);
        });
    }
}

void BTLEServerLogMonitor::Core::notify(std::function<void(BTLEServerLogMonitor&)> body)
{
    // Captured when the event happens; the posted task compares it with the generation current
    // when it runs on the main queue.
    uint64_t expected = generation;
    main.post([weak = weakSelf, expected, body = std::move(body)] {
        auto core = weak.lock();
        if (!core) return;
        uint64_t current = 0;
        // Read through the serial queue because generation lives there; the lock is released
        // before the callback runs.
        core->onQueue([&] { current = core->generation; });
        if (current != expected) return; // from a stream that was restarted or stopped since
        // Owner is null once the monitor's destructor has begun, so late tasks reach no monitor.
        if (auto* monitor = core->owner.load()) body(*monitor);
    });
}

void BTLEServerLogMonitor::Core::setTarget(std::optional<std::string> uuid)
{
    // Stored upper-cased so it compares equal with dispatch UUIDs, which the parser upper-cases.
    if (uuid) uuid = text::upperCased(*uuid);
    // Setting an equal target keeps the remembered dispatch line.
    if (uuid == attribution.targetDeviceUUID) return;
    attribution.targetDeviceUUID = std::move(uuid);
    attribution.lastDispatchUUID.reset();
    attribution.lastDispatchTime.reset();
}

// --- public face

const std::string& BTLEServerLogMonitor::predicate()
{
    static const std::string text
        = "subsystem == \"com.apple.bluetooth\" AND (\n"
          "    ((process == \"BTLEServer\" OR category == \"BTLEServer\") AND eventMessage "
          "CONTAINS \"Updated input report for ID #\")\n"
          "    OR (process == \"bluetoothd\" AND eventMessage CONTAINS \"Dispatching GATT\")\n"
          ")";
    return text;
}

const std::vector<std::string>& BTLEServerLogMonitor::arguments()
{
    static const std::vector<std::string> list
        = {"stream", "--style", "compact", "--level", "debug", "--predicate", predicate()};
    return list;
}

BTLEServerLogMonitor::BTLEServerLogMonitor(MainQueue& main, std::string executable)
    : core_(std::make_shared<Core>(main, std::move(executable)))
{
    // Set before any task can capture weakSelf, since notify and retry copy it.
    core_->weakSelf = core_;
    core_->owner.store(this);
}

BTLEServerLogMonitor::~BTLEServerLogMonitor()
{
    // Cleared first so main-queue tasks already posted cannot call into a monitor being destroyed.
    core_->owner.store(nullptr);
    core_->shutdown();
}

void BTLEServerLogMonitor::start()
{
    // onQueue waits for the task to finish, so the child has been launched or its retry scheduled
    // when start() returns.
    core_->onQueue([this] { core_->start(); });
}

void BTLEServerLogMonitor::stop()
{
    core_->onQueue([this] { core_->stop(); });
}

std::optional<std::string> BTLEServerLogMonitor::targetDeviceUUID() const
{
    std::optional<std::string> value;
    core_->onQueue([&] { value = core_->attribution.targetDeviceUUID; });
    return value;
}

void BTLEServerLogMonitor::setTargetDeviceUUID(std::optional<std::string> uuid)
{
    core_->onQueue([&] { core_->setTarget(std::move(uuid)); });
}

void BTLEServerLogMonitor::updateActiveUsage(std::optional<uint16_t> usage)
{
    core_->onQueue([&] { core_->attribution.activeUsage = usage; });
}

void BTLEServerLogMonitor::feedStandardOutput(std::string_view chunk)
{
    // The string view stays valid because onQueue waits for the task to finish before returning.
    core_->onQueue([&] { core_->feed(chunk); });
}

bool BTLEServerLogMonitor::isStreamWanted() const
{
    bool wanted = false;
    core_->onQueue([&] { wanted = core_->desiredRunning; });
    return wanted;
}

std::optional<int> BTLEServerLogMonitor::childProcessID() const
{
    std::optional<int> pid;
    core_->onQueue([&] {
        // Absent between streams, for example while a relaunch is pending.
        if (core_->stream) pid = core_->stream->process->pid();
    });
    return pid;
}

uint64_t BTLEServerLogMonitor::generation() const
{
    uint64_t value = 0;
    core_->onQueue([&] { value = core_->generation; });
    return value;
}

size_t BTLEServerLogMonitor::bufferedLineBytes() const
{
    size_t value = 0;
    core_->onQueue([&] { value = core_->splitter.bufferedBytes(); });
    return value;
}

} // namespace tovaro
