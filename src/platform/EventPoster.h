#pragma once

#include "core/Keys.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace tovaro {

// A point in global display coordinates (y grows downwards), in points.
struct ScreenPoint {
    double x = 0;
    double y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

// One key going down or up. `modifiers` are the modifier keys down once it has gone out: for a
// modifier going down or up, the state after its change. A desktop whose events carry the
// modifier state (rather than working it out from the modifier keys' own strokes) takes it from
// there. `modifierChange` tells a modifier held for other keys from a modifier key pressed as a
// key of its own (a tap of Super, say), which some desktops post differently.
struct KeyStroke {
    Key key = Key::a;
    bool down = false;
    ModifierKeys modifiers;
    bool modifierChange = false;
    bool operator==(const KeyStroke&) const = default;
};

// Characters to type as they are, whatever keys the desktop's layout has for them, while
// `modifiers` are held by other actions.
struct TypedText {
    std::u16string text;
    ModifierKeys modifiers;
    bool operator==(const TypedText&) const = default;
};

struct MediaKeyStroke {
    MediaKey key = MediaKey::playPause;
    bool down = false;
    bool operator==(const MediaKeyStroke&) const = default;
};

// The pointer moving to a location, or a button going down or up there.
struct PointerEvent {
    enum class Kind { move, leftDown, leftUp, rightDown, rightUp };

    Kind kind = Kind::move;
    ScreenPoint location;
    // Which click of a run of clicks a button event belongs to (1: a single click).
    int clickCount = 0;
    bool operator==(const PointerEvent&) const = default;
};

// The wheel turned by whole lines; positive lines scroll up.
struct ScrollEvent {
    std::int32_t lines = 0;
    bool operator==(const ScrollEvent&) const = default;
};

using PostedEvent = std::variant<KeyStroke, TypedText, MediaKeyStroke, PointerEvent, ScrollEvent>;

// Whether synthetic input may go out: the user allowed this application to control the computer,
// and events posted now do reach the desktop. On some systems a grant takes effect only for a
// process started after it.
struct EventAccess {
    bool granted = false;
    bool effective = false;
    bool allowed() const { return granted && effective; }
    bool operator==(const EventAccess&) const = default;
};

// The desktop's synthetic input: keys, media keys, text, pointer moves, clicks and scrolls, in
// Tovaro's own keys. An event the desktop has no key for is dropped. Implementations are safe to
// call from any thread.
class EventPoster {
public:
    virtual ~EventPoster() = default;

    virtual EventAccess access() const = 0;
    // Whether events can be made and sent at the moment. When they cannot, an action posts
    // nothing at all rather than half of its events.
    virtual bool isReady() const = 0;

    virtual void post(const KeyStroke& stroke) = 0;
    virtual void post(const TypedText& text) = 0;
    virtual void post(const MediaKeyStroke& stroke) = 0;
    virtual void post(const PointerEvent& event) = 0;
    virtual void post(const ScrollEvent& event) = 0;

    // Where the cursor is now; nullopt when it cannot be read.
    virtual std::optional<ScreenPoint> cursorPosition() const = 0;
};

} // namespace tovaro
