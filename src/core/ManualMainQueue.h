#pragma once

#include "core/Clock.h"
#include "core/MainQueue.h"
#include "core/TaskSchedule.h"

#include <thread>

namespace tovaro {

// A main queue in virtual time for tests and the simulator. Nothing runs until the owner calls
// runPending() or advance(); time moves only through advance()/advanceTo(). post() is safe from
// any thread, so work that other threads hand back is picked up by the next runPending().
class ManualMainQueue final : public MainQueue {
public:
    explicit ManualMainQueue(double start = 0);

    void post(Task task) override;
    Timer after(double seconds, Task task) override;
    Timer every(double first, double interval, Task task) override;
    double now() const override { return clock_.now(); }
    const Clock& clock() const override { return clock_; }
    bool isCurrent() const override;

    // Runs every task due now (including tasks those tasks queue for now). Returns how many ran.
    size_t runPending();
    // Moves time forward to `time`, running each due task at its own due time, in order.
    void advanceTo(double time);
    void advance(double seconds) { advanceTo(now() + seconds); }
    // Due time of the next task, if any.
    std::optional<double> nextDue() { return schedule_.nextDue(); }
    bool idle() { return schedule_.empty(); }

private:
    ManualClock clock_;
    TaskSchedule schedule_;
    std::thread::id runner_;
};

} // namespace tovaro
