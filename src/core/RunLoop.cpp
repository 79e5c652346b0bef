/*
 * Runs MainQueue tasks on whichever thread calls run() or runUntil(), in steady wall-clock time.
 * Tasks from any thread enter the shared TaskSchedule through schedule(). schedule() then bumps a
 * wakeup counter under mutex_ and notifies wake_, so a sleeping runOnce recomputes its wait.
 * runOnce drains every due task; when none ran, it sleeps until the nearer of the next due time
 * and the caller's deadline, at most an hour.
 */
#include "core/RunLoop.h"

#include <algorithm>
#include <chrono>

namespace tovaro {

namespace {
constexpr double minimumInterval = 0.001;
}

Timer RunLoop::schedule(double due, double interval, Task task)
{
    Timer timer = schedule_.add(due, interval, std::move(task));
    {
        std::lock_guard lock(mutex_);
        // A counter rather than a flag closes a race. runOnce reads `seen` and nextDue() under the
        // same mutex, so an add either shows up in nextDue or bumps the counter after the wait has
        // begun.
        ++wakeups_;
    }
    wake_.notify_all();
    return timer;
}

void RunLoop::post(Task task) { schedule(now(), 0, std::move(task)).detach(); }

Timer RunLoop::after(double seconds, Task task) { return schedule(now() + std::max(seconds, 0.0), 0, std::move(task)); }

Timer RunLoop::every(double first, double interval, Task task)
{
    return schedule(now() + std::max(first, 0.0), std::max(interval, minimumInterval), std::move(task));
}

bool RunLoop::isCurrent() const { return runner_.load() == std::this_thread::get_id(); }

void RunLoop::quit()
{
    quit_.store(true);
    {
        std::lock_guard lock(mutex_);
        ++wakeups_;
    }
    wake_.notify_all();
}

void RunLoop::runOnce(double deadline)
{
    bool ran = false;
    while (!quit_.load()) {
        auto entry = schedule_.popDue(now());
        if (!entry) break;
        runScheduledEntry(schedule_, std::move(*entry), now());
        ran = true;
    }
    // After running tasks, return so the caller re-checks its condition before sleeping.
    if (ran || quit_.load()) return;
    std::unique_lock lock(mutex_);
    uint64_t seen = wakeups_;
    double until = deadline;
    if (auto due = schedule_.nextDue()) until = std::min(until, *due);
    double wait = until - now();
    // Nothing to wait for: the next task is already due or the deadline has passed, so return and
    // let the caller loop.
    if (wait <= 0) return;
    wake_.wait_for(lock, std::chrono::duration<double>(std::min(wait, 3600.0)),
                   [&] { return wakeups_ != seen || quit_.load(); });
}

void RunLoop::run()
{
    runner_.store(std::this_thread::get_id());
    quit_.store(false);
    while (!quit_.load()) runOnce(now() + 3600.0);
    runner_.store(std::thread::id{});
}

bool RunLoop::runUntil(const std::function<bool()>& predicate, double timeoutSeconds)
{
    runner_.store(std::this_thread::get_id());
    quit_.store(false);
    double deadline = now() + timeoutSeconds;
    // The predicate is checked before any task runs, so one that already holds returns true at
    // once.
    bool held = predicate();
    while (!held && !quit_.load() && now() < deadline) {
        runOnce(deadline);
        held = predicate();
    }
    runner_.store(std::thread::id{});
    return held;
}

} // namespace tovaro
