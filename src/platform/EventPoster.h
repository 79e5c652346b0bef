#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tovaro {

// A point in global display coordinates (y grows downwards), in points.
struct ScreenPoint {
    double x = 0;
    double y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

// Quartz event flag bits used by synthetic keyboard events.
namespace eventFlags {
constexpr uint64_t nonCoalesced = 0x100;
constexpr uint64_t shift = 0x20000;
constexpr uint64_t control = 0x40000;
constexpr uint64_t alternate = 0x80000;
constexpr uint64_t command = 0x100000;
constexpr uint64_t secondaryFn = 0x800000;
} // namespace eventFlags

// A synthetic keyboard event: created for a virtual key code as key-down or key-up; the poster's
// user may then turn it into a flags-changed event (type 12), set its flags word and give it a
// UTF-16 string to type.
struct KeyboardEvent {
    enum class Type { keyDown = 10, keyUp = 11, flagsChanged = 12 };

    uint16_t keyCode = 0;
    bool keyDown = false;
    Type type = Type::keyUp;
    uint64_t flags = 0;
    std::u16string unicodeString;
    bool operator==(const KeyboardEvent&) const = default;
};

// A system-defined event (type 14) of subtype 8, the auxiliary-control buttons: media keys.
// data1 is (NX key type << 16) | 0xA00 for a press and | 0xB00 for a release.
struct SystemDefinedEvent {
    int16_t subtype = 8;
    int64_t data1 = 0;
    int64_t data2 = -1;
    bool operator==(const SystemDefinedEvent&) const = default;
};

// A mouse event without source, at a location, with the click-state field.
struct MouseEvent {
    enum class Type { leftMouseDown = 1, leftMouseUp = 2, rightMouseDown = 3, rightMouseUp = 4, mouseMoved = 5 };

    Type type = Type::mouseMoved;
    ScreenPoint location;
    int64_t clickState = 0;
    bool operator==(const MouseEvent&) const = default;
};

// A scroll-wheel event without source, in line units, one wheel.
struct ScrollWheelEvent {
    int32_t lines = 0;
    bool operator==(const ScrollWheelEvent&) const = default;
};

// Synthetic input posted at the HID event tap, and the two permission checks that guard it.
// Creating an event may fail (the platform cannot make one now); such an event is never posted.
// Keyboard events come from an event source in the HID system state; mouse and scroll events have
// no source. Implementations are safe to call from any thread.
class EventPoster {
public:
    virtual ~EventPoster() = default;

    // The process is trusted for accessibility (AXIsProcessTrusted).
    virtual bool isAccessibilityTrusted() const = 0;
    // Posting events is allowed (CGPreflightPostEventAccess); does not prompt.
    virtual bool preflightPostEventAccess() const = 0;

    virtual std::optional<KeyboardEvent> createKeyboardEvent(uint16_t keyCode, bool keyDown) = 0;
    virtual std::optional<SystemDefinedEvent> createSystemDefinedEvent(int64_t data1) = 0;
    virtual std::optional<MouseEvent> createMouseEvent(MouseEvent::Type type, ScreenPoint location) = 0;
    virtual std::optional<ScrollWheelEvent> createScrollWheelEvent(int32_t lines) = 0;

    virtual void post(const KeyboardEvent& event) = 0;
    virtual void post(const SystemDefinedEvent& event) = 0;
    virtual void post(const MouseEvent& event) = 0;
    virtual void post(const ScrollWheelEvent& event) = 0;

    // Where the cursor is now; nullopt when it cannot be read.
    virtual std::optional<ScreenPoint> cursorPosition() const = 0;
};

} // namespace tovaro
