#pragma once

#include "platform/EventPoster.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <variant>
#include <vector>

namespace tovaro {

class Clock;

// The simulated machine's event sink: every posted event is recorded with the time of the clock
// it was given, mouse events move a simulated cursor (which starts at 500,500), and the two
// permissions and event creation can be switched off. Thread-safe.
class SimEventPoster final : public EventPoster {
public:
    using Event = std::variant<KeyboardEvent, SystemDefinedEvent, MouseEvent, ScrollWheelEvent>;
    struct Posted {
        double time = 0;
        Event event;
        bool operator==(const Posted&) const = default;
    };

    explicit SimEventPoster(const Clock& clock);

    bool isAccessibilityTrusted() const override { return trusted_.load(); }
    bool preflightPostEventAccess() const override { return postAccess_.load(); }

    std::optional<KeyboardEvent> createKeyboardEvent(uint16_t keyCode, bool keyDown) override;
    std::optional<SystemDefinedEvent> createSystemDefinedEvent(int64_t data1) override;
    std::optional<MouseEvent> createMouseEvent(MouseEvent::Type type, ScreenPoint location) override;
    std::optional<ScrollWheelEvent> createScrollWheelEvent(int32_t lines) override;

    void post(const KeyboardEvent& event) override { record(event); }
    void post(const SystemDefinedEvent& event) override { record(event); }
    void post(const MouseEvent& event) override;
    void post(const ScrollWheelEvent& event) override { record(event); }

    std::optional<ScreenPoint> cursorPosition() const override;

    // Switches for tests and scenarios.
    void setAccessibilityTrusted(bool trusted) { trusted_.store(trusted); }
    void setPostEventAccess(bool allowed) { postAccess_.store(allowed); }
    // While set, every create... call fails (and the cursor cannot be read).
    void setEventCreationFails(bool fails) { creationFails_.store(fails); }
    void setCursor(ScreenPoint point);

    // Called after each recorded event, outside the poster's lock (the transcript of a run).
    void setOnPost(std::function<void(const Posted&)> onPost);

    std::vector<Posted> posted() const;
    // Only the events of one kind, in posting order.
    std::vector<KeyboardEvent> keyboardEvents() const { return only<KeyboardEvent>(); }
    std::vector<SystemDefinedEvent> systemDefinedEvents() const { return only<SystemDefinedEvent>(); }
    std::vector<MouseEvent> mouseEvents() const { return only<MouseEvent>(); }
    std::vector<ScrollWheelEvent> scrollWheelEvents() const { return only<ScrollWheelEvent>(); }
    void clear();

    static constexpr ScreenPoint initialCursor{500, 500};

private:
    void record(Event event);
    template <typename T> std::vector<T> only() const
    {
        std::vector<T> out;
        std::lock_guard lock(mutex_);
        for (const auto& p : posted_)
            if (auto* e = std::get_if<T>(&p.event)) out.push_back(*e);
        return out;
    }

    const Clock& clock_;
    std::atomic<bool> trusted_{true};
    std::atomic<bool> postAccess_{true};
    std::atomic<bool> creationFails_{false};
    mutable std::mutex mutex_;
    std::vector<Posted> posted_;
    ScreenPoint cursor_ = initialCursor;
    std::function<void(const Posted&)> onPost_;
};

} // namespace tovaro
