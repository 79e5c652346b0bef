#pragma once

#include "platform/KeyEventMonitor.h"

#include <QString>
#include <Qt>

#include <cstdint>
#include <optional>

class QKeyEvent;

namespace tovaro {

// The way back from a Qt key event to the key the rest of the application speaks of (a macOS
// virtual key code and the modifier flags of its events), through the one table that takes those
// keys to Linux (LinuxKeyTable), read backwards:
// - the native scan code, where it is an X/evdev key code (evdev code + 8: xcb and Wayland), names
//   the key's position directly and keeps left and right modifiers apart;
// - else the native virtual key, an X keysym;
// - else (events made by programs, such as tests, carry neither) the Qt key: a character through
//   the US layout's key for it, any other key through its keysym.
struct QtKeyInput {
    int key = 0; // Qt::Key
    Qt::KeyboardModifiers modifiers; // after the event, as QKeyEvent::modifiers() reports them
    std::uint32_t nativeScanCode = 0;
    std::uint32_t nativeVirtualKey = 0;
    bool press = true;
    // Whether native scan codes are X/evdev key codes on this platform.
    bool evdevScanCodes = false;

    static QtKeyInput from(const QKeyEvent& event, bool evdevScanCodes);
};

// The virtual key code of the key; nullopt for a key the table does not know.
std::optional<std::uint16_t> macKeyCode(const QtKeyInput& input);
// Shift, Control, Alt and Meta (Super) as the flags shift, control, alternate (option) and command.
std::uint64_t macModifierFlags(Qt::KeyboardModifiers modifiers);
// Shift, Control, Alt, AltGr, Meta, Super and Caps Lock change the modifier state.
bool isModifierKey(int key);
// What a key-event monitor sees: a key press as keyDown, a modifier's press or release as
// flagsChanged; nothing for other releases and unknown keys.
std::optional<KeyEvent> translateKeyEvent(const QtKeyInput& input);

} // namespace tovaro
