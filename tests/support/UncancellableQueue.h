#pragma once

#include "core/ManualMainQueue.h"

#include <memory>

namespace tovaro::test {

// A main queue in virtual time whose timers cannot be taken back once queued, like work the
// platform has already started to dispatch: cancelling the returned handle does nothing, so only
// the owner's own tokens can stop a late task. Time is driven through the inner queue.
class UncancellableQueue final : public MainQueue {
public:
    explicit UncancellableQueue(ManualMainQueue& inner)
        : inner_(inner)
    {
    }
    void post(Task task) override { inner_.post(std::move(task)); }
    Timer after(double seconds, Task task) override
    {
        inner_.after(seconds, std::move(task)).detach();
        return Timer(std::make_shared<Timer::State>());
    }
    Timer every(double first, double interval, Task task) override
    {
        inner_.every(first, interval, std::move(task)).detach();
        return Timer(std::make_shared<Timer::State>());
    }
    double now() const override { return inner_.now(); }
    const Clock& clock() const override { return inner_.clock(); }
    bool isCurrent() const override { return inner_.isCurrent(); }

private:
    ManualMainQueue& inner_;
};

} // namespace tovaro::test
