/*
 * Records every posted event with the clock's time and keeps a cursor that pointer events move,
 * with all shared state behind one mutex. A pointer event moves the cursor before it is recorded,
 * so an onPost callback already reads the new position.
 */
#include "platform/sim/SimEventPoster.h"

#include "core/Clock.h"

namespace tovaro {

SimEventPoster::SimEventPoster(const Clock& clock)
    : clock_(clock)
{
}

void SimEventPoster::post(const PointerEvent& event)
{
    {
        std::lock_guard lock(mutex_);
        cursor_ = event.location;
    }
    record(event);
}

std::optional<ScreenPoint> SimEventPoster::cursorPosition() const
{
    if (creationFails_.load()) return std::nullopt;
    std::lock_guard lock(mutex_);
    return cursor_;
}

void SimEventPoster::setCursor(ScreenPoint point)
{
    std::lock_guard lock(mutex_);
    cursor_ = point;
}

void SimEventPoster::setOnPost(std::function<void(const Posted&)> onPost)
{
    std::lock_guard lock(mutex_);
    onPost_ = std::move(onPost);
}

void SimEventPoster::record(Event event)
{
    Posted posted{clock_.now(), std::move(event)};
    std::function<void(const Posted&)> onPost;
    {
        std::lock_guard lock(mutex_);
        posted_.push_back(posted);
        // The callback is copied under the lock and run outside it, so it may post or read back
        // from the poster without deadlocking on mutex_.
        onPost = onPost_;
    }
    if (onPost) onPost(posted);
}

std::vector<SimEventPoster::Posted> SimEventPoster::posted() const
{
    std::lock_guard lock(mutex_);
    return posted_;
}

void SimEventPoster::clear()
{
    std::lock_guard lock(mutex_);
    posted_.clear();
}

} // namespace tovaro
