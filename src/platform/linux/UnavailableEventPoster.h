#pragma once

#include "platform/linux/LinuxEventPoster.h"

namespace tovaro {

// The poster of a desktop where no way to post events works: both permission checks say no, no
// event can be created, nothing is posted. The application runs on and shows the missing
// permission.
class UnavailableEventPoster final : public LinuxEventPoster {
public:
    bool isAccessibilityTrusted() const override { return false; }
    bool preflightPostEventAccess() const override { return false; }
    std::optional<KeyboardEvent> createKeyboardEvent(uint16_t, bool) override { return std::nullopt; }
    std::optional<SystemDefinedEvent> createSystemDefinedEvent(int64_t) override { return std::nullopt; }
    std::optional<MouseEvent> createMouseEvent(MouseEvent::Type, ScreenPoint) override { return std::nullopt; }
    std::optional<ScrollWheelEvent> createScrollWheelEvent(int32_t) override { return std::nullopt; }
    void post(const KeyboardEvent&) override { }
    void post(const SystemDefinedEvent&) override { }
    void post(const MouseEvent&) override { }
    void post(const ScrollWheelEvent&) override { }
    std::optional<ScreenPoint> cursorPosition() const override { return std::nullopt; }
    void stop() override { }
};

} // namespace tovaro
