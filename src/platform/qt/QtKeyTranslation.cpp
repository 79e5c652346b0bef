/*
 * Turns Qt key input into macOS virtual key codes and modifier flags by reading LinuxKeyTable
 * backwards. It tries the evdev scan code first, then the keysym in the native virtual key, then
 * the Qt key itself. The Qt key is resolved through the namedKeys table, function-key arithmetic
 * or the US layout's character keys. translateKeyEvent combines the resulting code with
 * isModifierKey and macModifierFlags to produce keyDown or flagsChanged events.
 */
#include "platform/qt/QtKeyTranslation.h"

#include "model/MacKeyCodes.h"
#include "platform/linux/LinuxKeyTable.h"

#include <QKeyEvent>

#include <X11/keysym.h>

#include <array>

namespace tovaro {

namespace {

// X key codes are evdev codes moved up by 8.
constexpr std::uint32_t xKeycodeOffset = 8;

// A code the table does not know gives nullopt.
std::optional<std::uint16_t> byEvdevCode(std::uint16_t evdev)
{
    if (auto key = LinuxKeyTable::keyWithEvdevCode(evdev)) return macKeyCode(*key);
    return std::nullopt;
}

// For example, the keysym of "A", as reported with Shift held, is moved to that of "a" before the
// lookup.
std::optional<std::uint16_t> byKeysym(std::uint32_t keysym)
{
    // Shifted letters name the same key as their lower-case form.
    if (keysym >= XK_A && keysym <= XK_Z) keysym += XK_a - XK_A;
    if (auto key = LinuxKeyTable::keyWithKeysym(keysym)) return macKeyCode(*key);
    return std::nullopt;
}

struct QtKeysym {
    int key;
    std::uint32_t keysym;
};

// The keys that type no character, by their keysym (left-hand modifiers for the sideless ones).
constexpr QtKeysym namedKeys[] = {
    {Qt::Key_Escape, XK_Escape},
    {Qt::Key_Tab, XK_Tab},
    {Qt::Key_Backtab, XK_Tab},
    {Qt::Key_Backspace, XK_BackSpace},
    {Qt::Key_Return, XK_Return},
    {Qt::Key_Enter, XK_KP_Enter},
    {Qt::Key_Insert, XK_Insert},
    {Qt::Key_Delete, XK_Delete},
    {Qt::Key_Pause, XK_Pause},
    {Qt::Key_Print, XK_Print},
    {Qt::Key_Home, XK_Home},
    {Qt::Key_End, XK_End},
    {Qt::Key_Left, XK_Left},
    {Qt::Key_Up, XK_Up},
    {Qt::Key_Right, XK_Right},
    {Qt::Key_Down, XK_Down},
    {Qt::Key_PageUp, XK_Prior},
    {Qt::Key_PageDown, XK_Next},
    {Qt::Key_Shift, XK_Shift_L},
    {Qt::Key_Control, XK_Control_L},
    {Qt::Key_Meta, XK_Super_L},
    {Qt::Key_Super_L, XK_Super_L},
    {Qt::Key_Super_R, XK_Super_R},
    {Qt::Key_Alt, XK_Alt_L},
    {Qt::Key_AltGr, XK_Alt_R},
    {Qt::Key_CapsLock, XK_Caps_Lock},
    {Qt::Key_NumLock, XK_Num_Lock},
    {Qt::Key_ScrollLock, XK_Scroll_Lock},
    {Qt::Key_Menu, XK_Menu},
    {Qt::Key_Space, XK_space},
    {Qt::Key_Clear, XK_Num_Lock},
    {Qt::Key_Help, XK_Insert},
    {Qt::Key_SysReq, XK_Print},
};

// The table is searched first, and the first matching row wins; Backtab maps to Tab, so Shift+Tab
// names the Tab key.
std::optional<std::uint16_t> byQtKey(int key)
{
    for (const QtKeysym& row : namedKeys)
        if (row.key == key) return byKeysym(row.keysym);
    // The F keys run consecutively in both Qt and X, so Qt::Key_F5 becomes XK_F1 + 4, which is
    // XK_F5.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35) return byKeysym(XK_F1 + static_cast<std::uint32_t>(key - Qt::Key_F1));
    // Qt names a character key by its (upper-case) character.
    if (key > 0x20 && key < 0x7F) {
        // Only printable ASCII other than space reaches this branch, since space is in the table.
        // Letters are lower-cased, so Qt::Key_Q is looked up as the US layout's "q" key.
        char32_t c = static_cast<char32_t>(key);
        if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
        if (auto typed = LinuxKeyTable::usLayoutKey(c)) return byEvdevCode(typed->evdevCode);
    }
    return std::nullopt;
}

} // namespace

QtKeyInput QtKeyInput::from(const QKeyEvent& event, bool evdevScanCodes)
{
    QtKeyInput input;
    input.key = event.key();
    input.modifiers = event.modifiers();
    input.nativeScanCode = event.nativeScanCode();
    input.nativeVirtualKey = event.nativeVirtualKey();
    // Every event type other than KeyPress, including KeyRelease, is recorded as a release.
    input.press = event.type() == QEvent::KeyPress;
    input.evdevScanCodes = evdevScanCodes;
    return input;
}

std::optional<std::uint16_t> macKeyCode(const QtKeyInput& input)
{
    // X and Wayland key codes are evdev codes plus 8, so a scan code of 38 is looked up as evdev
    // code 30. Codes of 8 or less cannot hold an evdev code and are skipped.
    if (input.evdevScanCodes && input.nativeScanCode > xKeycodeOffset) {
        if (auto code = byEvdevCode(static_cast<std::uint16_t>(input.nativeScanCode - xKeycodeOffset))) return code;
    }
    // An evdev code the table does not know falls through to the keysym, and then to the Qt key.
    if (auto code = byKeysym(input.nativeVirtualKey)) return code;
    return byQtKey(input.key);
}

std::uint64_t macModifierFlags(Qt::KeyboardModifiers modifiers)
{
    std::uint64_t flags = 0;
    if (modifiers & Qt::ShiftModifier) flags |= eventFlags::shift;
    if (modifiers & Qt::ControlModifier) flags |= eventFlags::control;
    if (modifiers & Qt::AltModifier) flags |= eventFlags::alternate;
    // Qt reports the Super key as Meta here, and it becomes command.
    if (modifiers & Qt::MetaModifier) flags |= eventFlags::command;
    return flags;
}

bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
        return true;
    default:
        return false;
    }
}

std::optional<KeyEvent> translateKeyEvent(const QtKeyInput& input)
{
    bool modifier = isModifierKey(input.key);
    // Releases are dropped except for modifiers, whose presses and releases both change the flags.
    if (!input.press && !modifier) return std::nullopt;
    auto code = macKeyCode(input);
    if (!code) return std::nullopt;
    KeyEvent event;
    // The flags are those after the event, so releasing Shift reports flagsChanged without the
    // shift flag.
    event.type = modifier ? KeyEvent::Type::flagsChanged : KeyEvent::Type::keyDown;
    event.keyCode = *code;
    event.modifierFlags = macModifierFlags(input.modifiers);
    return event;
}

} // namespace tovaro
