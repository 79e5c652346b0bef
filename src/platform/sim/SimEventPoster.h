#pragma once

#include "platform/EventPoster.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace tovaro {

class Clock;

// The simulated machine's event sink: every posted event is recorded with the time of the clock
// it was given, pointer events move a simulated cursor (which starts at 500,500), and the grant,
// its taking effect and the making of events can be switched off. Thread-safe.
class SimEventPoster final : public EventPoster {
public:
    using Event = PostedEvent;
    struct Posted {
        double time = 0;
        Event event;
        bool operator==(const Posted&) const = default;
    };

    explicit SimEventPoster(const Clock& clock);

    EventAccess access() const override { return {granted_.load(), effective_.load()}; }
    bool isReady() const override { return !creationFails_.load(); }

    void post(const KeyStroke& stroke) override { record(stroke); }
    void post(const TypedText& text) override { record(text); }
    void post(const MediaKeyStroke& stroke) override { record(stroke); }
    void post(const PointerEvent& event) override;
    void post(const ScrollEvent& event) override { record(event); }

    std::optional<ScreenPoint> cursorPosition() const override;

    // Switches for tests and scenarios.
    void setGranted(bool granted) { granted_.store(granted); }
    void setEffective(bool effective) { effective_.store(effective); }
    // While set, events cannot be made (and the cursor cannot be read).
    void setEventCreationFails(bool fails) { creationFails_.store(fails); }
    void setCursor(ScreenPoint point);

    // Called after each recorded event, outside the poster's lock (the transcript of a run).
    void setOnPost(std::function<void(const Posted&)> onPost);

    std::vector<Posted> posted() const;
    // Only the events of one kind, in posting order.
    std::vector<KeyStroke> keyStrokes() const { return only<KeyStroke>(); }
    std::vector<TypedText> typedTexts() const { return only<TypedText>(); }
    std::vector<MediaKeyStroke> mediaKeyStrokes() const { return only<MediaKeyStroke>(); }
    std::vector<PointerEvent> pointerEvents() const { return only<PointerEvent>(); }
    std::vector<ScrollEvent> scrollEvents() const { return only<ScrollEvent>(); }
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
    std::atomic<bool> granted_{true};
    std::atomic<bool> effective_{true};
    std::atomic<bool> creationFails_{false};
    mutable std::mutex mutex_;
    std::vector<Posted> posted_;
    ScreenPoint cursor_ = initialCursor;
    std::function<void(const Posted&)> onPost_;
};

} // namespace tovaro
