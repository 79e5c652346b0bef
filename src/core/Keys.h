#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace tovaro {

// A key of a keyboard, named by its place and what it is on a US layout; which character it types
// depends on the layout the desktop reads it with. Modifier keys keep their side. `fn` is a key of
// Apple keyboards that PC keyboards report to nobody: a Linux desktop has no key for it.
enum class Key : std::uint8_t {
    // clang-format off
    a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w, x, y, z,
    digit0, digit1, digit2, digit3, digit4, digit5, digit6, digit7, digit8, digit9,
    minus, equal, leftBracket, rightBracket, backslash, semicolon, apostrophe, grave, comma, period, slash,
    intlBackslash, // the extra key of ISO keyboards, left of Z
    enter, tab, space, backspace, escape, insert, forwardDelete, home, end, pageUp, pageDown,
    leftArrow, rightArrow, downArrow, upArrow, contextMenu,
    leftMeta, rightMeta, leftShift, rightShift, leftAlt, rightAlt, leftControl, rightControl, capsLock, fn,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f16, f17, f18, f19, f20,
    printScreen, scrollLock, pause,
    keypad0, keypad1, keypad2, keypad3, keypad4, keypad5, keypad6, keypad7, keypad8, keypad9,
    keypadDecimal, keypadMultiply, keypadPlus, keypadMinus, keypadDivide, keypadEnter, keypadEquals, keypadComma,
    numLock,
    volumeUp, volumeDown, mute, // keys of their own on some keyboards, unlike the media keys
    yen, ro, // Japanese keyboards
    // clang-format on
};

// The keys whose state other keys are read with.
bool isModifierKey(Key key);

// A media key, which the desktop hands to the player or mixer it chooses.
enum class MediaKey : std::uint8_t { volumeUp, volumeDown, mute, playPause, nextTrack, previousTrack };

// The modifier keys that are down, as a set.
class ModifierKeys {
public:
    ModifierKeys() = default;
    ModifierKeys(std::initializer_list<Key> keys);

    // Keys that are not modifier keys are ignored.
    void insert(Key key);
    void erase(Key key);
    bool contains(Key key) const;
    bool empty() const { return bits_ == 0; }
    // In a fixed order: Meta, Shift, Alt, Control (left, then right), fn.
    std::vector<Key> keys() const;
    bool operator==(const ModifierKeys&) const = default;

private:
    std::uint16_t bits_ = 0;
};

} // namespace tovaro
