/*
 * Runs queued tasks only when the owner asks, in a virtual time that moves only through advanceTo.
 * post, after and every add entries to the shared TaskSchedule, stamped with the manual clock's
 * time. runPending pops and runs whatever is due at the current time. advanceTo steps the clock
 * from one due time to the next, so each task sees now() equal to its own due time.
 */
#include "core/ManualMainQueue.h"

#include <algorithm>

namespace tovaro {

namespace {
constexpr double minimumInterval = 0.001; // no timer repeats faster than 1 ms
}

// The constructing thread counts as the queue's runner, and isCurrent compares against it.
ManualMainQueue::ManualMainQueue(double start) : clock_(start), runner_(std::this_thread::get_id()) {}

// The timer is detached because a posted task can never be cancelled. It is due at the current
// time.
void ManualMainQueue::post(Task task) { schedule_.add(now(), 0, std::move(task)).detach(); }

Timer ManualMainQueue::after(double seconds, Task task)
{
    return schedule_.add(now() + std::max(seconds, 0.0), 0, std::move(task));
}

Timer ManualMainQueue::every(double first, double interval, Task task)
{
    // The interval is clamped, not only bounded: an interval of 0 marks a one-shot, so every(0, 0)
    // still repeats, once per millisecond.
    return schedule_.add(now() + std::max(first, 0.0), std::max(interval, minimumInterval), std::move(task));
}

bool ManualMainQueue::isCurrent() const { return std::this_thread::get_id() == runner_; }

size_t ManualMainQueue::runPending()
{
    size_t count = 0;
    // Popping again after each task also runs tasks those tasks post for now. A rescheduled
    // repeating entry is always due after now, so the loop ends.
    while (auto entry = schedule_.popDue(now())) {
        runScheduledEntry(schedule_, std::move(*entry), now());
        ++count;
    }
    return count;
}

void ManualMainQueue::advanceTo(double time)
{
    runPending();
    while (true) {
        auto due = schedule_.nextDue();
        if (!due || *due > time) break;
        // The clock only moves forward. Example: at now 0 with tasks due at 1 and 3, advanceTo(5)
        // runs the first at 1 and the second at 3, then sets the clock to 5.
        if (*due > now()) clock_.set(*due);
        runPending();
    }
    if (time > now()) clock_.set(time);
    runPending();
}

} // namespace tovaro
