#include "core/TaskSchedule.h"

#include <cmath>

namespace tovaro {

Timer TaskSchedule::add(double due, double interval, MainQueue::Task task)
{
    auto state = std::make_shared<Timer::State>();
    std::lock_guard lock(mutex_);
    heap_.push(Entry{due, nextSequence_++, interval, std::move(task), state});
    return Timer(state);
}

void TaskSchedule::dropCancelledLocked()
{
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
    double next = entry.due + entry.interval;
    if (next <= ranAt) {
        // Fell behind: skip the missed ticks instead of running them back to back.
        double missed = std::floor((ranAt - entry.due) / entry.interval);
        next = entry.due + (missed + 1) * entry.interval;
    }
    std::lock_guard lock(mutex_);
    entry.due = next;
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
