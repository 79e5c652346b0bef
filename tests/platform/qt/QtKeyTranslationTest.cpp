/*
 * Table test of translateKeyEvent. It turns a QtKeyInput (the Qt key, its modifiers, press or
 * release, and optionally the native scan code and keysym) into the KeyEvent the rest of the
 * application uses, or into nothing. Each case carries a name, which the loop prints when that
 * case fails. The helpers down and flags build the expected keyDown and flagsChanged events.
 */
#include "platform/qt/QtKeyTranslation.h"

#include "platform/EventPoster.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace tovaro;

namespace {

// Short names for the event flags, so expected flags in the table read as shift | command.
constexpr uint64_t shift = eventFlags::shift;
constexpr uint64_t control = eventFlags::control;
// Qt's Alt is expected as the alternate flag, named option here.
constexpr uint64_t option = eventFlags::alternate;
constexpr uint64_t command = eventFlags::command;

KeyEvent down(uint16_t code, uint64_t flags = 0)
{
    return {KeyEvent::Type::keyDown, code, flags};
}
KeyEvent flags(uint16_t code, uint64_t flags)
{
    return {KeyEvent::Type::flagsChanged, code, flags};
}

} // namespace

TEST(QtKeyTranslation, EventsBecomeTheKeysAndFlagsTheRestOfTheApplicationUses)
{
    struct Case {
        std::string name;
        QtKeyInput input;
        std::optional<KeyEvent> expected;
    };
    // Builds input as programs make it, with no native codes, so only the Qt key and modifiers
    // decide the result.
    auto qt = [](int key, Qt::KeyboardModifiers modifiers = {}, bool press = true) {
        QtKeyInput input;
        input.key = key;
        input.modifiers = modifiers;
        input.press = press;
        return input;
    };
    // Adds the X server's scan code and keysym. evdev tells the translation whether the scan code
    // may be read.
    auto native = [](int key, uint32_t scanCode, uint32_t keysym, Qt::KeyboardModifiers modifiers, bool evdev) {
        QtKeyInput input;
        input.key = key;
        input.modifiers = modifiers;
        input.nativeScanCode = scanCode;
        input.nativeVirtualKey = keysym;
        input.evdevScanCodes = evdev;
        return input;
    };
    // In the scan-code cases, one key (Qt Z, keysym z, scan code 38) gives code 0 when the scan
    // code is read and 6 when it is not. The result therefore shows which source won; 0 is also
    // what the letter A gives.
    const std::vector<Case> cases{
        // Events made by programs carry only the Qt key.
        {"letter", qt(Qt::Key_A), down(0)},
        {"shifted letter", qt(Qt::Key_A, Qt::ShiftModifier), down(0, shift)},
        {"slash", qt(Qt::Key_Slash), down(44)},
        {"question mark is the slash key", qt(Qt::Key_Question, Qt::ShiftModifier), down(44, shift)},
        {"shift command 4", qt(Qt::Key_4, Qt::ShiftModifier | Qt::MetaModifier), down(21, shift | command)},
        {"control option c", qt(Qt::Key_C, Qt::ControlModifier | Qt::AltModifier), down(8, control | option)},
        {"escape", qt(Qt::Key_Escape), down(53)},
        {"return", qt(Qt::Key_Return), down(36)},
        {"space", qt(Qt::Key_Space), down(49)},
        {"up arrow", qt(Qt::Key_Up), down(126)},
        {"F1", qt(Qt::Key_F1), down(122)},
        {"F5", qt(Qt::Key_F5), down(96)},
        // A modifier's press and release change the flags, which tell the state after the event.
        {"shift down", qt(Qt::Key_Shift, Qt::ShiftModifier), flags(56, shift)},
        {"shift up", qt(Qt::Key_Shift, {}, false), flags(56, 0)},
        {"super down", qt(Qt::Key_Meta, Qt::MetaModifier), flags(55, command)},
        {"alt up", qt(Qt::Key_Alt, {}, false), flags(58, 0)},
        {"caps lock", qt(Qt::Key_CapsLock), flags(57, 0)},
        // Releases of other keys are not offered; keys the table lacks are not either.
        {"letter release", qt(Qt::Key_A, {}, false), std::nullopt},
        {"unknown key", qt(Qt::Key_LaunchMail), std::nullopt},
        // The X server's key codes keep the sides of the modifiers apart.
        {"right shift by scan code", native(Qt::Key_Shift, 62, XK_Shift_R, Qt::ShiftModifier, true), flags(60, shift)},
        {"right control by keysym", native(Qt::Key_Control, 0, XK_Control_R, Qt::ControlModifier, false),
            flags(62, control)},
        {"scan code wins over keysym (another layout)", native(Qt::Key_Z, 38, XK_z, {}, true), down(0)},
        {"scan codes of other platforms are not read", native(Qt::Key_Z, 38, XK_z, {}, false), down(6)},
        {"shifted keysym", native(Qt::Key_Q, 0, XK_Q, Qt::ShiftModifier, false), down(12, shift)},
    };
    // The results are compared as optionals, so a nullopt case passes only when the translation
    // yields nothing.
    for (const auto& c : cases) EXPECT_EQ(translateKeyEvent(c.input), c.expected) << c.name;
}
