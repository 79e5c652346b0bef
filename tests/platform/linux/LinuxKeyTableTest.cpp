// The key translation policy, checked against an independent table written with the names of the
// Linux input codes and X keysyms (looked up through libevdev and Xlib, not the constants the
// production table uses).
#include "platform/linux/LinuxKeyTable.h"

#include "model/KeyCodeNames.h"
#include "model/MacKeyCodes.h"
#include "model/MediaAction.h"
#include "model/ModifierName.h"

#include <gtest/gtest.h>
#include <libevdev/libevdev.h>

#include "support/XlibForTests.h"

#include <set>
#include <string>
#include <vector>

using namespace tovaro;

namespace {

// One expected mapping: a key code as used in the configuration, the name of the Linux input code,
// and the name of the X keysym. The names are resolved at run time rather than compiled in.
struct Expected {
    std::uint16_t macKeyCode;
    const char* evdevName; // nullptr: no Linux key
    const char* keysymName;
};

// libevdev gives -1 for a name it does not know, so callers assert a positive code before
// comparing.
int evdevCode(const char* name)
{
    return libevdev_event_code_from_name(EV_KEY, name);
}

// XStringToKeysym gives NoSymbol, which is 0, for an unknown name; hence the non-zero assertion
// before comparing.
std::uint32_t keysym(const char* name)
{
    return static_cast<std::uint32_t>(XStringToKeysym(name));
}

// Modifier key codes, side kept: Command is Super, Option is Alt.
const std::vector<Expected> modifierRows{
    {55, "KEY_LEFTMETA", "Super_L"},
    {54, "KEY_RIGHTMETA", "Super_R"},
    {58, "KEY_LEFTALT", "Alt_L"},
    {61, "KEY_RIGHTALT", "Alt_R"},
    {59, "KEY_LEFTCTRL", "Control_L"},
    {62, "KEY_RIGHTCTRL", "Control_R"},
    {56, "KEY_LEFTSHIFT", "Shift_L"},
    {60, "KEY_RIGHTSHIFT", "Shift_R"},
    {57, "KEY_CAPSLOCK", "Caps_Lock"},
    {63, nullptr, nullptr},
};

// Keys map by position, not by label. For example, 10 maps to KEY_102ND, and both 42 and 94 expect
// the backslash keysym, so keysyms need not be unique here while evdev codes are checked back to
// exactly one key.
const std::vector<Expected> otherRows{
    {0, "KEY_A", "a"},
    {1, "KEY_S", "s"},
    {2, "KEY_D", "d"},
    {3, "KEY_F", "f"},
    {4, "KEY_H", "h"},
    {5, "KEY_G", "g"},
    {6, "KEY_Z", "z"},
    {7, "KEY_X", "x"},
    {8, "KEY_C", "c"},
    {9, "KEY_V", "v"},
    {10, "KEY_102ND", "less"},
    {11, "KEY_B", "b"},
    {12, "KEY_Q", "q"},
    {13, "KEY_W", "w"},
    {14, "KEY_E", "e"},
    {15, "KEY_R", "r"},
    {16, "KEY_Y", "y"},
    {17, "KEY_T", "t"},
    {18, "KEY_1", "1"},
    {19, "KEY_2", "2"},
    {20, "KEY_3", "3"},
    {21, "KEY_4", "4"},
    {22, "KEY_6", "6"},
    {23, "KEY_5", "5"},
    {24, "KEY_EQUAL", "equal"},
    {25, "KEY_9", "9"},
    {26, "KEY_7", "7"},
    {27, "KEY_MINUS", "minus"},
    {28, "KEY_8", "8"},
    {29, "KEY_0", "0"},
    {30, "KEY_RIGHTBRACE", "bracketright"},
    {31, "KEY_O", "o"},
    {32, "KEY_U", "u"},
    {33, "KEY_LEFTBRACE", "bracketleft"},
    {34, "KEY_I", "i"},
    {35, "KEY_P", "p"},
    {36, "KEY_ENTER", "Return"},
    {37, "KEY_L", "l"},
    {38, "KEY_J", "j"},
    {39, "KEY_APOSTROPHE", "apostrophe"},
    {40, "KEY_K", "k"},
    {41, "KEY_SEMICOLON", "semicolon"},
    {42, "KEY_BACKSLASH", "backslash"},
    {43, "KEY_COMMA", "comma"},
    {44, "KEY_SLASH", "slash"},
    {45, "KEY_N", "n"},
    {46, "KEY_M", "m"},
    {47, "KEY_DOT", "period"},
    {48, "KEY_TAB", "Tab"},
    {49, "KEY_SPACE", "space"},
    {50, "KEY_GRAVE", "grave"},
    {51, "KEY_BACKSPACE", "BackSpace"},
    {53, "KEY_ESC", "Escape"},
    {64, "KEY_F17", "F17"},
    {65, "KEY_KPDOT", "KP_Decimal"},
    {67, "KEY_KPASTERISK", "KP_Multiply"},
    {69, "KEY_KPPLUS", "KP_Add"},
    {71, "KEY_NUMLOCK", "Num_Lock"},
    {72, "KEY_VOLUMEUP", "XF86AudioRaiseVolume"},
    {73, "KEY_VOLUMEDOWN", "XF86AudioLowerVolume"},
    {74, "KEY_MUTE", "XF86AudioMute"},
    {75, "KEY_KPSLASH", "KP_Divide"},
    {76, "KEY_KPENTER", "KP_Enter"},
    {78, "KEY_KPMINUS", "KP_Subtract"},
    {79, "KEY_F18", "F18"},
    {80, "KEY_F19", "F19"},
    {81, "KEY_KPEQUAL", "KP_Equal"},
    {82, "KEY_KP0", "KP_0"},
    {83, "KEY_KP1", "KP_1"},
    {84, "KEY_KP2", "KP_2"},
    {85, "KEY_KP3", "KP_3"},
    {86, "KEY_KP4", "KP_4"},
    {87, "KEY_KP5", "KP_5"},
    {88, "KEY_KP6", "KP_6"},
    {89, "KEY_KP7", "KP_7"},
    {90, "KEY_F20", "F20"},
    {91, "KEY_KP8", "KP_8"},
    {92, "KEY_KP9", "KP_9"},
    {93, "KEY_YEN", "yen"},
    {94, "KEY_RO", "backslash"},
    {95, "KEY_KPJPCOMMA", "KP_Separator"},
    {96, "KEY_F5", "F5"},
    {97, "KEY_F6", "F6"},
    {98, "KEY_F7", "F7"},
    {99, "KEY_F3", "F3"},
    {100, "KEY_F8", "F8"},
    {101, "KEY_F9", "F9"},
    {103, "KEY_F11", "F11"},
    {105, "KEY_SYSRQ", "Print"},
    {106, "KEY_F16", "F16"},
    {107, "KEY_SCROLLLOCK", "Scroll_Lock"},
    {109, "KEY_F10", "F10"},
    {110, "KEY_COMPOSE", "Menu"},
    {111, "KEY_F12", "F12"},
    {113, "KEY_PAUSE", "Pause"},
    {114, "KEY_INSERT", "Insert"},
    {115, "KEY_HOME", "Home"},
    {116, "KEY_PAGEUP", "Prior"},
    {117, "KEY_DELETE", "Delete"},
    {118, "KEY_F4", "F4"},
    {119, "KEY_END", "End"},
    {120, "KEY_F2", "F2"},
    {121, "KEY_PAGEDOWN", "Next"},
    {122, "KEY_F1", "F1"},
    {123, "KEY_LEFT", "Left"},
    {124, "KEY_RIGHT", "Right"},
    {125, "KEY_DOWN", "Down"},
    {126, "KEY_UP", "Up"},
};

// Runs four checks per row: configuration code to key, key back to the same code, key to table row
// (evdev code and keysym), and evdev code back to the key.
void expectRows(const std::vector<Expected>& rows)
{
    for (const Expected& e : rows) {
        // From the configuration's key code to the key, and on to Linux.
        auto key = keyForMacKeyCode(e.macKeyCode);
        // An ASSERT inside this helper only returns from expectRows, skipping the remaining rows;
        // the calling test itself goes on.
        ASSERT_TRUE(key) << e.macKeyCode;
        EXPECT_EQ(macKeyCode(*key), e.macKeyCode);
        auto row = LinuxKeyTable::key(*key);
        EXPECT_EQ(row.key, *key);
        // Rows with no Linux key (63 here) must carry zero for both the code and the keysym. They
        // skip the reverse lookup, since 0 names no key.
        if (!e.evdevName) {
            EXPECT_EQ(row.evdevCode, 0) << e.macKeyCode;
            EXPECT_EQ(row.keysym, 0u) << e.macKeyCode;
            continue;
        }
        // Guards against a misspelt name in this table, which would otherwise compare the
        // production value with -1 or 0.
        ASSERT_GT(evdevCode(e.evdevName), 0) << e.evdevName;
        ASSERT_NE(keysym(e.keysymName), 0u) << e.keysymName;
        EXPECT_EQ(row.evdevCode, evdevCode(e.evdevName)) << e.macKeyCode << " " << e.evdevName;
        EXPECT_EQ(row.keysym, keysym(e.keysymName)) << e.macKeyCode << " " << e.keysymName;
        // And back, as the key translation of the application's own windows reads it.
        EXPECT_EQ(LinuxKeyTable::keyWithEvdevCode(row.evdevCode), *key) << e.evdevName;
    }
}

} // namespace

// Besides the rows, every ModifierName is walked; each must map to a non-zero evdev code, with fn
// alone expected to have none.
TEST(LinuxKeyTable, ModifiersMapToTheirLinuxModifiersWithTheirSideAndFnHasNoKey)
{
    expectRows(modifierRows);
    // Every modifier of the model has a Linux key but fn.
    for (ModifierName m : allCases<ModifierName>())
        EXPECT_EQ(LinuxKeyTable::key(modifierKey(m)).evdevCode != 0, m != ModifierName::fn) << rawValue(m);
}

// Code 52 and code 127 lie inside the range the rows cover but have no key at all.
TEST(LinuxKeyTable, KeysMapByPositionAndPcKeysMapBackToTheirPcKeys)
{
    expectRows(otherRows);
    // The production table must hold exactly the rows listed here, so a key added there needs a
    // row added in one of these two lists.
    EXPECT_EQ(LinuxKeyTable::keys().size(), modifierRows.size() + otherRows.size());
    EXPECT_FALSE(keyForMacKeyCode(52));
    EXPECT_FALSE(keyForMacKeyCode(127));
}

TEST(LinuxKeyTable, EveryNamedKeyCodeHasExactlyOneRow)
{
    std::set<std::uint16_t> seen;
    // insert().second is false when a configuration code was already seen, which flags a duplicate
    // row.
    for (const auto& row : LinuxKeyTable::keys())
        EXPECT_TRUE(seen.insert(macKeyCode(row.key)).second) << macKeyCode(row.key);
    // The reverse direction: every code that KeyCodeNames names must have a row in the table.
    for (const auto& [code, name] : KeyCodeNames::names()) EXPECT_TRUE(seen.count(code)) << name;
}

TEST(LinuxKeyTable, MediaKeysMapToTheLinuxMediaKeysAndTheirXF86Keysyms)
{
    const std::vector<std::tuple<MediaAction, const char*, const char*>> expected{
        {MediaAction::volumeUp, "KEY_VOLUMEUP", "XF86AudioRaiseVolume"},
        {MediaAction::volumeDown, "KEY_VOLUMEDOWN", "XF86AudioLowerVolume"},
        {MediaAction::mute, "KEY_MUTE", "XF86AudioMute"},
        {MediaAction::playPause, "KEY_PLAYPAUSE", "XF86AudioPlay"},
        {MediaAction::nextTrack, "KEY_NEXTSONG", "XF86AudioNext"},
        {MediaAction::previousTrack, "KEY_PREVIOUSSONG", "XF86AudioPrev"},
    };
    // The size check makes sure the table has no media rows beyond these six.
    EXPECT_EQ(LinuxKeyTable::mediaKeys().size(), expected.size());
    for (const auto& [media, evdevName, keysymName] : expected) {
        // mediaKey turns the action into its key, and the table row for that key supplies the
        // evdev code and keysym.
        auto row = LinuxKeyTable::mediaKey(mediaKey(media));
        EXPECT_EQ(row.evdevCode, evdevCode(evdevName)) << rawValue(media);
        EXPECT_EQ(row.keysym, keysym(keysymName)) << rawValue(media);
    }
}

TEST(LinuxKeyTable, TheUsLayoutTypesEveryPrintableAsciiCharacterAndNothingElse)
{
    using Typed = LinuxKeyTable::TypedKey;
    // TypedKey holds the evdev code and whether Shift is held. Upper-case letters and shifted
    // symbols set Shift, '\n' types Enter, and non-ASCII characters, the full-width comma and NUL
    // give nullopt.
    const std::vector<std::pair<char32_t, std::optional<Typed>>> cases{
        {U'a', Typed{uint16_t(evdevCode("KEY_A")), false}},
        {U'A', Typed{uint16_t(evdevCode("KEY_A")), true}},
        {U'1', Typed{uint16_t(evdevCode("KEY_1")), false}},
        {U'!', Typed{uint16_t(evdevCode("KEY_1")), true}},
        {U'"', Typed{uint16_t(evdevCode("KEY_APOSTROPHE")), true}},
        {U'~', Typed{uint16_t(evdevCode("KEY_GRAVE")), true}},
        {U' ', Typed{uint16_t(evdevCode("KEY_SPACE")), false}},
        {U'\n', Typed{uint16_t(evdevCode("KEY_ENTER")), false}},
        {U'é', std::nullopt},
        {U'你', std::nullopt},
        {U'\uFF0C', std::nullopt},
        {U'\0', std::nullopt},
    };
    for (const auto& [c, expected] : cases) EXPECT_EQ(LinuxKeyTable::usLayoutKey(c), expected) << uint32_t(c);
    // All 95 printable ASCII characters, 0x20 through 0x7E, must be typeable; the loop stops
    // before 0x7F, which is DEL.
    for (char32_t c = 0x20; c < 0x7F; ++c) EXPECT_TRUE(LinuxKeyTable::usLayoutKey(c)) << uint32_t(c);
}
