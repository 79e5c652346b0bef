#pragma once

#include "core/Timer.h"

#include <functional>

namespace tovaro {

class Clock;

// The application's main thread: one serial queue of tasks and timers. Every component state
// that the delegate owns is touched only from tasks of this queue ("main queue only").
class MainQueue {
public:
    using Task = std::function<void()>;

    virtual ~MainQueue() = default;

    // Queues a task to run soon, after the tasks already queued. Safe from any thread.
    virtual void post(Task task) = 0;
    // Runs the task once, `seconds` from now (0 or less: as soon as possible). Safe from any thread.
    virtual Timer after(double seconds, Task task) = 0;
    // Runs the task `first` seconds from now, then every `interval` seconds until cancelled.
    // A repeating timer that falls behind does not run the missed ticks in a burst.
    virtual Timer every(double first, double interval, Task task) = 0;
    // The queue's clock in seconds.
    virtual double now() const = 0;
    virtual const Clock& clock() const = 0;
    // True on the thread that currently runs the queue's tasks.
    virtual bool isCurrent() const = 0;
};

} // namespace tovaro
