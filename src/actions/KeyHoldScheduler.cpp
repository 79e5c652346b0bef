/*
 * Arms the long-press, safety-timeout and repeating timers of a held key on the MainQueue. Each
 * arm takes a fresh token from one generation counter and stores it as its slot's live token. Each
 * queued task carries its token into fire, which runs the handler only if that token still
 * matches, so re-arming or cancelAll leaves older tasks inert.
 */
#include "actions/KeyHoldScheduler.h"

#include <cmath>

namespace tovaro {

namespace {
// Floor for the repeat period in seconds: scheduleRepeat(0.5, 0, h) ticks every 0.001 s after half
// a second.
constexpr double minimumRepeatInterval = 0.001;

double delayOrZero(double seconds)
{
    // NaN fails every comparison, so it needs its own test; a delay of -2 becomes 0.
    return std::isnan(seconds) || seconds < 0 ? 0 : seconds;
}
} // namespace

KeyHoldScheduler::KeyHoldScheduler(MainQueue& queue)
    : queue_(queue)
{
}

KeyHoldScheduler::~KeyHoldScheduler()
{
    cancelAll();
}

uint64_t KeyHoldScheduler::takeToken(State& state, Slot slot)
{
    // All slots share one counter, and cancelAll bumps it too, so a token is never handed out
    // twice: long press takes 1, cancelAll makes 2, the next arm takes 3.
    uint64_t token = ++state.generation;
    state.active[slot] = token;
    return token;
}

void KeyHoldScheduler::schedule(Slot slot, double after, Handler handler)
{
    std::lock_guard guard(state_->lock);
    // Even if the old task is already queued, the new token written next makes it return early in
    // fire.
    if (auto it = state_->pending.find(slot); it != state_->pending.end()) it->second.cancel();
    uint64_t token = takeToken(*state_, slot);
    // Weak, so a task still waiting on the queue does not keep State alive after the scheduler is
    // gone.
    std::weak_ptr<State> weak = state_;
    state_->pending[slot] = queue_.after(
        delayOrZero(after), [weak, slot, token, handler = std::move(handler)] { fire(weak, slot, token, handler); });
}

void KeyHoldScheduler::scheduleLongPress(double after, Handler handler)
{
    schedule(Slot::longPress, after, std::move(handler));
}

void KeyHoldScheduler::scheduleSafetyTimeout(double after, Handler handler)
{
    schedule(Slot::safetyTimeout, after, std::move(handler));
}

void KeyHoldScheduler::scheduleRepeat(double initialDelay, double interval, Handler handler)
{
    std::lock_guard guard(state_->lock);
    state_->repeatTimer.cancel();
    uint64_t token = takeToken(*state_, Slot::repeatPress);
    double every = std::isnan(interval) ? minimumRepeatInterval : std::max(interval, minimumRepeatInterval);
    std::weak_ptr<State> weak = state_;
    state_->repeatTimer = queue_.every(delayOrZero(initialDelay), every,
        [weak, token, handler = std::move(handler)] { fire(weak, Slot::repeatPress, token, handler); });
}

void KeyHoldScheduler::cancelAll()
{
    std::lock_guard guard(state_->lock);
    // Clearing active stops every queued task; the bump also keeps later tokens distinct from any
    // handed out before.
    ++state_->generation;
    state_->active.clear();
    for (auto& [slot, timer] : state_->pending) timer.cancel();
    state_->pending.clear();
    state_->repeatTimer.cancel();
    state_->repeatTimer = Timer();
}

void KeyHoldScheduler::fire(const std::weak_ptr<State>& weak, Slot slot, uint64_t token, const Handler& handler)
{
    auto state = weak.lock();
    if (!state) return;
    std::lock_guard guard(state->lock);
    auto it = state->active.find(slot);
    if (it == state->active.end() || it->second != token) return;
    // One-shots drop their bookkeeping once fired; the repeat keeps its token so its later ticks
    // still match.
    if (slot != Slot::repeatPress) {
        state->active.erase(it);
        state->pending.erase(slot);
    }
    if (handler) handler();
}

} // namespace tovaro
