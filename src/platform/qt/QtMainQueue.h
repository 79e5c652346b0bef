#pragma once

#include "core/Clock.h"
#include "core/FileDescriptor.h"
#include "core/MainQueue.h"
#include "core/TaskSchedule.h"

#include <atomic>
#include <memory>
#include <thread>

class QSocketNotifier;
class QTimer;

namespace tovaro {

// The main queue of the windowed application: tasks and timers run on the thread of the Qt event
// loop that was current when the queue was made, interleaved with the loop's own events, in
// monotonic wall-clock time.
//
// Other threads wake the loop through a pipe rather than through Qt's queued calls, so every
// task handed over passes through the schedule's lock and nothing else crosses threads (this
// keeps the hand-over visible to the thread sanitizer, which does not see Qt's own locks).
// Construct, destroy and run on the loop's thread; post, after and every are safe from any
// thread while the queue lives.
class QtMainQueue final : public MainQueue {
public:
    QtMainQueue();
    ~QtMainQueue() override;
    QtMainQueue(const QtMainQueue&) = delete;
    QtMainQueue& operator=(const QtMainQueue&) = delete;

    void post(Task task) override;
    Timer after(double seconds, Task task) override;
    Timer every(double first, double interval, Task task) override;
    double now() const override { return clock_.now(); }
    const Clock& clock() const override { return clock_; }
    bool isCurrent() const override { return std::this_thread::get_id() == owner_; }

private:
    Timer schedule(double due, double interval, Task task);
    void requestWake();
    // Loop thread: runs what is due, then sets the timer for the next due task.
    void drain();
    void arm();

    SteadyClock clock_;
    TaskSchedule schedule_;
    const std::thread::id owner_;
    FileDescriptor wakeRead_;
    FileDescriptor wakeWrite_;
    std::atomic<bool> wakePending_{false};
    // Loop thread only.
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unique_ptr<QTimer> timer_;
};

} // namespace tovaro
