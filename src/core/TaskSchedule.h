#pragma once

#include "core/MainQueue.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <queue>
#include <vector>

namespace tovaro {

// The ordered set of due and future tasks shared by the real and the virtual-time queues.
// Tasks due at the same time run in the order they were scheduled. Thread-safe.
class TaskSchedule {
public:
    struct Entry {
        double due = 0;
        uint64_t sequence = 0;
        double interval = 0; // 0: one-shot
        // A repeating entry's n-th deadline is first + n·interval, computed afresh each time so
        // rounding never accumulates; `tick` is the n of `due`.
        double first = 0;
        uint64_t tick = 0;
        MainQueue::Task task;
        std::shared_ptr<Timer::State> state;
    };

    Timer add(double due, double interval, MainQueue::Task task);
    // Removes and returns the earliest entry due at or before `time`, skipping cancelled ones.
    std::optional<Entry> popDue(double time);
    // Due time of the earliest live entry.
    std::optional<double> nextDue();
    // Puts a repeating entry back for its next tick; one that fell behind skips to the first
    // tick after `ranAt` instead of running the missed ones back to back.
    void reschedule(Entry entry, double ranAt);
    bool empty();
    void clear();

private:
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const
        {
            return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
        }
    };
    void dropCancelledLocked();

    std::mutex mutex_;
    std::priority_queue<Entry, std::vector<Entry>, Later> heap_;
    uint64_t nextSequence_ = 0;
};

// Runs one popped entry: marks one-shots finished, skips cancelled ones.
void runScheduledEntry(TaskSchedule& schedule, TaskSchedule::Entry entry, double now);

} // namespace tovaro
