/*
 * Keeps scheduled tasks in a min-heap under one mutex, ordered by due time and then by a sequence
 * number taken at each insertion. Each entry shares a Timer::State with the Timer handed back, and
 * cancellation arrives through its atomic flag. Cancelled entries are discarded lazily when they
 * reach the top, and `finished` is set once an entry will not run again. runScheduledEntry runs a
 * popped entry outside the lock; a repeating entry is put back through reschedule before its task
 * is called.
 */
#include "core/TaskSchedule.h"

#include <algorithm>
#include <cmath>

namespace tovaro {

Timer TaskSchedule::add(double due, double interval, MainQueue::Task task)
{
    auto state = std::make_shared<Timer::State>();
    std::lock_guard lock(mutex_);
    // A new entry starts at tick 0, with `first` equal to its due time, so later deadlines are
    // measured from here.
    heap_.push(Entry{due, nextSequence_++, interval, due, 0, std::move(task), state});
    return Timer(state);
}

void TaskSchedule::dropCancelledLocked()
{
    // Only the top is examined. Cancelled entries deeper in the heap stay until they surface.
    while (!heap_.empty() && heap_.top().state->cancelled.load(std::memory_order_acquire)) {
        heap_.top().state->finished.store(true, std::memory_order_release);
        heap_.pop();
    }
}

std::optional<TaskSchedule::Entry> TaskSchedule::popDue(double time)
{
    std::lock_guard lock(mutex_);
    dropCancelledLocked();
    if (heap_.empty() || heap_.top().due > time) return std::nullopt;
    // priority_queue::top is const; the entry is moved out right before pop.
    Entry entry = std::move(const_cast<Entry&>(heap_.top()));
    heap_.pop();
    return entry;
}

std::optional<double> TaskSchedule::nextDue()
{
    std::lock_guard lock(mutex_);
    dropCancelledLocked();
    if (heap_.empty()) return std::nullopt;
    return heap_.top().due;
}

void TaskSchedule::reschedule(Entry entry, double ranAt)
{
    auto deadline = [&](uint64_t tick) { return entry.first + static_cast<double>(tick) * entry.interval; };
    uint64_t tick = entry.tick + 1;
    // Example: first 0, interval 1, tick 0 run at 3.5. Tick 1's deadline of 1 is not after 3.5, so
    // behind = floor(3.5) = 3, tick becomes 4, and the next due time is 4.
    if (deadline(tick) <= ranAt) {
        const double behind = std::floor((ranAt - entry.first) / entry.interval);
        tick = std::max(tick, static_cast<uint64_t>(behind) + 1);
        while (deadline(tick) <= ranAt) ++tick; // the division may round just below a tick
    }
    std::lock_guard lock(mutex_);
    entry.tick = tick;
    entry.due = deadline(tick);
    entry.sequence = nextSequence_++;
    heap_.push(std::move(entry));
}

bool TaskSchedule::empty()
{
    std::lock_guard lock(mutex_);
    dropCancelledLocked();
    return heap_.empty();
}

void TaskSchedule::clear()
{
    std::lock_guard lock(mutex_);
    while (!heap_.empty()) {
        heap_.top().state->finished.store(true, std::memory_order_release);
        heap_.pop();
    }
}

void runScheduledEntry(TaskSchedule& schedule, TaskSchedule::Entry entry, double now)
{
    if (entry.state->cancelled.load(std::memory_order_acquire)) {
        entry.state->finished.store(true, std::memory_order_release);
        return;
    }
    if (entry.interval > 0) {
        // The task is copied because reschedule moves the entry, task included, back into the
        // heap, where another popDue could take it.
        auto task = entry.task; // the task may cancel its own timer; keep a copy running
        schedule.reschedule(std::move(entry), now);
        task();
        return;
    }
    auto task = std::move(entry.task);
    entry.state->finished.store(true, std::memory_order_release);
    task();
}

} // namespace tovaro
