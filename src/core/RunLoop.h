#pragma once

#include "core/Clock.h"
#include "core/MainQueue.h"
#include "core/TaskSchedule.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tovaro {

// The real main queue of headless programs: run() executes tasks and timers on the calling
// thread in wall-clock time until quit() is called (from any thread or from a task).
class RunLoop final : public MainQueue {
public:
    RunLoop() = default;

    void post(Task task) override;
    Timer after(double seconds, Task task) override;
    Timer every(double first, double interval, Task task) override;
    double now() const override { return clock_.now(); }
    const Clock& clock() const override { return clock_; }
    bool isCurrent() const override;

    void run();
    // Runs until `predicate` holds or `timeoutSeconds` pass; returns whether it held.
    bool runUntil(const std::function<bool()>& predicate, double timeoutSeconds);
    void quit();

private:
    Timer schedule(double due, double interval, Task task);
    void runOnce(double deadline);

    SteadyClock clock_;
    TaskSchedule schedule_;
    std::mutex mutex_;
    std::condition_variable wake_;
    uint64_t wakeups_ = 0;
    std::atomic<bool> quit_{false};
    std::atomic<std::thread::id> runner_{};
};

} // namespace tovaro
