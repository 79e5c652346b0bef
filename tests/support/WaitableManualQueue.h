#pragma once

#include "core/ManualMainQueue.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace tovaro::test {

// A main queue in virtual time (a ManualMainQueue) for tests where real threads or child
// processes hand work back: the test thread can block until something has been posted, so it
// waits on conditions instead of sleeping. Timers still run only when the test advances time.
class WaitableManualQueue final : public MainQueue {
public:
    void post(Task task) override
    {
        inner_.post(std::move(task));
        signal();
    }
    Timer after(double seconds, Task task) override
    {
        auto timer = inner_.after(seconds, std::move(task));
        signal();
        return timer;
    }
    Timer every(double first, double interval, Task task) override
    {
        auto timer = inner_.every(first, interval, std::move(task));
        signal();
        return timer;
    }
    double now() const override { return inner_.now(); }
    const Clock& clock() const override { return inner_.clock(); }
    bool isCurrent() const override { return inner_.isCurrent(); }

    size_t runPending() { return inner_.runPending(); }
    void advance(double seconds) { inner_.advance(seconds); }

    // Runs tasks as they arrive until `done` holds; false when `timeoutSeconds` of real time
    // pass first.
    bool runUntil(const std::function<bool()>& done, double timeoutSeconds = 20)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
        while (true) {
            inner_.runPending();
            if (done()) return true;
            std::unique_lock lock(mutex_);
            if (!arrived_.wait_until(lock, deadline, [&] { return fresh_; })) break;
            fresh_ = false;
        }
        inner_.runPending();
        return done();
    }

    // Tasks and timers handed to the queue so far (whether they ran or not).
    size_t postedCount()
    {
        std::lock_guard lock(mutex_);
        return posted_;
    }
    // Waits, without running anything, until at least `count` tasks and timers were handed over.
    bool waitForPosted(size_t count, double timeoutSeconds = 20)
    {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [&] { return posted_ >= count; });
    }

private:
    void signal()
    {
        {
            std::lock_guard lock(mutex_);
            ++posted_;
            fresh_ = true;
        }
        arrived_.notify_all();
    }

    ManualMainQueue inner_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    bool fresh_ = false;
    size_t posted_ = 0;
};

} // namespace tovaro::test
