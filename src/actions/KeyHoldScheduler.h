#pragma once

#include "core/MainQueue.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace tovaro {

// The timers of the one remote button that is held down: long press, auto-repeat and safety
// release. Each armed timer carries a token; a handler runs only while its token is still the
// live one of its slot, so a cancelled or replaced timer never calls its handler, even when its
// task was already queued. Safe from any thread; handlers run on the queue with the scheduler's
// recursive lock held, so they may arm or cancel timers themselves.
class KeyHoldScheduler {
public:
    using Handler = std::function<void()>;

    explicit KeyHoldScheduler(MainQueue& queue);
    ~KeyHoldScheduler();
    KeyHoldScheduler(const KeyHoldScheduler&) = delete;
    KeyHoldScheduler& operator=(const KeyHoldScheduler&) = delete;

    // One-shots; a negative or not-a-number delay fires as soon as the queue runs.
    void scheduleLongPress(double after, Handler handler);
    void scheduleSafetyTimeout(double after, Handler handler);
    // Repeats every max(interval, 1 ms) after the initial delay until cancelled or re-armed.
    void scheduleRepeat(double initialDelay, double interval, Handler handler);
    void cancelAll();

private:
    enum class Slot { longPress, repeatPress, safetyTimeout };
    // Shared with the queued tasks, which hold it weakly: a task that outlives the scheduler
    // finds it gone and does nothing.
    struct State {
        std::recursive_mutex lock;
        uint64_t generation = 0;
        std::map<Slot, uint64_t> active;
        std::map<Slot, Timer> pending;
        Timer repeatTimer;
    };

    void schedule(Slot slot, double after, Handler handler);
    static uint64_t takeToken(State& state, Slot slot);
    static void fire(const std::weak_ptr<State>& weak, Slot slot, uint64_t token, const Handler& handler);

    MainQueue& queue_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace tovaro
