#pragma once

#include <atomic>
#include <memory>

namespace tovaro {

// A handle on a scheduled task of a MainQueue. Copies share the task; cancel() from any copy
// guarantees the task does not start afterwards (a task that is running finishes). Dropping
// the handle does not cancel: owners that outlive their tasks keep the handle and cancel it.
// A handle may not be ignored by accident: a caller that lets its task run unattended says so
// with detach().
class [[nodiscard]] Timer {
public:
    Timer() = default;

    void cancel()
    {
        if (state_) state_->cancelled.store(true, std::memory_order_release);
    }
    // Lets go of the task on purpose: it runs as scheduled and nothing can cancel it any more.
    void detach() { state_.reset(); }
    bool isCancelled() const { return !state_ || state_->cancelled.load(std::memory_order_acquire); }
    // True while the task may still run: scheduled, not cancelled, and (one-shot) not yet run.
    bool isPending() const
    {
        return state_ && !state_->cancelled.load(std::memory_order_acquire) &&
               !state_->finished.load(std::memory_order_acquire);
    }
    explicit operator bool() const { return static_cast<bool>(state_); }

    struct State {
        std::atomic<bool> cancelled{false};
        std::atomic<bool> finished{false};
    };
    explicit Timer(std::shared_ptr<State> state) : state_(std::move(state)) {}
    const std::shared_ptr<State>& state() const { return state_; }

private:
    std::shared_ptr<State> state_;
};

} // namespace tovaro
