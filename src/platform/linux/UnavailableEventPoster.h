#pragma once

#include "platform/linux/LinuxEventPoster.h"

namespace tovaro {

// The poster of a desktop where no way to post events works: access is not granted, no event can
// be made, nothing is posted. The application runs on and shows the missing permission.
class UnavailableEventPoster final : public LinuxEventPoster {
public:
    EventAccess access() const override { return {}; }
    bool isReady() const override { return false; }
    void post(const KeyStroke&) override { }
    void post(const TypedText&) override { }
    void post(const MediaKeyStroke&) override { }
    void post(const PointerEvent&) override { }
    void post(const ScrollEvent&) override { }
    std::optional<ScreenPoint> cursorPosition() const override { return std::nullopt; }
    void stop() override { }
};

} // namespace tovaro
