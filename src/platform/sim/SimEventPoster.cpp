#include "platform/sim/SimEventPoster.h"

#include "core/Clock.h"

namespace tovaro {

SimEventPoster::SimEventPoster(const Clock& clock)
    : clock_(clock)
{
}

std::optional<KeyboardEvent> SimEventPoster::createKeyboardEvent(uint16_t keyCode, bool keyDown)
{
    if (creationFails_.load()) return std::nullopt;
    KeyboardEvent event;
    event.keyCode = keyCode;
    event.keyDown = keyDown;
    event.type = keyDown ? KeyboardEvent::Type::keyDown : KeyboardEvent::Type::keyUp;
    return event;
}

std::optional<SystemDefinedEvent> SimEventPoster::createSystemDefinedEvent(int64_t data1)
{
    if (creationFails_.load()) return std::nullopt;
    SystemDefinedEvent event;
    event.data1 = data1;
    return event;
}

std::optional<MouseEvent> SimEventPoster::createMouseEvent(MouseEvent::Type type, ScreenPoint location)
{
    if (creationFails_.load()) return std::nullopt;
    MouseEvent event;
    event.type = type;
    event.location = location;
    return event;
}

std::optional<ScrollWheelEvent> SimEventPoster::createScrollWheelEvent(int32_t lines)
{
    if (creationFails_.load()) return std::nullopt;
    return ScrollWheelEvent{lines};
}

void SimEventPoster::post(const MouseEvent& event)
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
