/*
 * Holds three constexpr tables. One gives each Key its Linux input event code and X keysym, one
 * does the same for each MediaKey, and one gives the characters each evdev key types on the US
 * layout with and without Shift. The key and media tables are indexed by their enumeration values,
 * which compile-time checks enforce. Forward lookups are therefore a single index, while reverse
 * lookups and the layout lookup scan linearly and return the first match.
 */
#include "platform/linux/LinuxKeyTable.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>
#include <linux/input-event-codes.h>

#include <array>

namespace tovaro {

namespace {

using KeyRow = LinuxKeyTable::KeyRow;
using MediaRow = LinuxKeyTable::MediaRow;

// Every key, in the order of its enumeration. Command is Super, Option is Alt; fn has no key on
// Linux keyboards.
constexpr std::array keyRows{
    KeyRow{Key::a, KEY_A, XK_a},
    KeyRow{Key::b, KEY_B, XK_b},
    KeyRow{Key::c, KEY_C, XK_c},
    KeyRow{Key::d, KEY_D, XK_d},
    KeyRow{Key::e, KEY_E, XK_e},
    KeyRow{Key::f, KEY_F, XK_f},
    KeyRow{Key::g, KEY_G, XK_g},
    KeyRow{Key::h, KEY_H, XK_h},
    KeyRow{Key::i, KEY_I, XK_i},
    KeyRow{Key::j, KEY_J, XK_j},
    KeyRow{Key::k, KEY_K, XK_k},
    KeyRow{Key::l, KEY_L, XK_l},
    KeyRow{Key::m, KEY_M, XK_m},
    KeyRow{Key::n, KEY_N, XK_n},
    KeyRow{Key::o, KEY_O, XK_o},
    KeyRow{Key::p, KEY_P, XK_p},
    KeyRow{Key::q, KEY_Q, XK_q},
    KeyRow{Key::r, KEY_R, XK_r},
    KeyRow{Key::s, KEY_S, XK_s},
    KeyRow{Key::t, KEY_T, XK_t},
    KeyRow{Key::u, KEY_U, XK_u},
    KeyRow{Key::v, KEY_V, XK_v},
    KeyRow{Key::w, KEY_W, XK_w},
    KeyRow{Key::x, KEY_X, XK_x},
    KeyRow{Key::y, KEY_Y, XK_y},
    KeyRow{Key::z, KEY_Z, XK_z},
    KeyRow{Key::digit0, KEY_0, XK_0},
    KeyRow{Key::digit1, KEY_1, XK_1},
    KeyRow{Key::digit2, KEY_2, XK_2},
    KeyRow{Key::digit3, KEY_3, XK_3},
    KeyRow{Key::digit4, KEY_4, XK_4},
    KeyRow{Key::digit5, KEY_5, XK_5},
    KeyRow{Key::digit6, KEY_6, XK_6},
    KeyRow{Key::digit7, KEY_7, XK_7},
    KeyRow{Key::digit8, KEY_8, XK_8},
    KeyRow{Key::digit9, KEY_9, XK_9},
    KeyRow{Key::minus, KEY_MINUS, XK_minus},
    KeyRow{Key::equal, KEY_EQUAL, XK_equal},
    KeyRow{Key::leftBracket, KEY_LEFTBRACE, XK_bracketleft},
    KeyRow{Key::rightBracket, KEY_RIGHTBRACE, XK_bracketright},
    KeyRow{Key::backslash, KEY_BACKSLASH, XK_backslash},
    KeyRow{Key::semicolon, KEY_SEMICOLON, XK_semicolon},
    KeyRow{Key::apostrophe, KEY_APOSTROPHE, XK_apostrophe},
    KeyRow{Key::grave, KEY_GRAVE, XK_grave},
    KeyRow{Key::comma, KEY_COMMA, XK_comma},
    KeyRow{Key::period, KEY_DOT, XK_period},
    KeyRow{Key::slash, KEY_SLASH, XK_slash},
    KeyRow{Key::intlBackslash, KEY_102ND, XK_less},
    KeyRow{Key::enter, KEY_ENTER, XK_Return},
    KeyRow{Key::tab, KEY_TAB, XK_Tab},
    KeyRow{Key::space, KEY_SPACE, XK_space},
    KeyRow{Key::backspace, KEY_BACKSPACE, XK_BackSpace},
    KeyRow{Key::escape, KEY_ESC, XK_Escape},
    KeyRow{Key::insert, KEY_INSERT, XK_Insert},
    KeyRow{Key::forwardDelete, KEY_DELETE, XK_Delete},
    KeyRow{Key::home, KEY_HOME, XK_Home},
    KeyRow{Key::end, KEY_END, XK_End},
    KeyRow{Key::pageUp, KEY_PAGEUP, XK_Prior},
    KeyRow{Key::pageDown, KEY_PAGEDOWN, XK_Next},
    KeyRow{Key::leftArrow, KEY_LEFT, XK_Left},
    KeyRow{Key::rightArrow, KEY_RIGHT, XK_Right},
    KeyRow{Key::downArrow, KEY_DOWN, XK_Down},
    KeyRow{Key::upArrow, KEY_UP, XK_Up},
    KeyRow{Key::contextMenu, KEY_COMPOSE, XK_Menu},
    KeyRow{Key::leftMeta, KEY_LEFTMETA, XK_Super_L},
    KeyRow{Key::rightMeta, KEY_RIGHTMETA, XK_Super_R},
    KeyRow{Key::leftShift, KEY_LEFTSHIFT, XK_Shift_L},
    KeyRow{Key::rightShift, KEY_RIGHTSHIFT, XK_Shift_R},
    KeyRow{Key::leftAlt, KEY_LEFTALT, XK_Alt_L},
    KeyRow{Key::rightAlt, KEY_RIGHTALT, XK_Alt_R},
    KeyRow{Key::leftControl, KEY_LEFTCTRL, XK_Control_L},
    KeyRow{Key::rightControl, KEY_RIGHTCTRL, XK_Control_R},
    KeyRow{Key::capsLock, KEY_CAPSLOCK, XK_Caps_Lock},
    KeyRow{Key::fn, 0, 0},
    KeyRow{Key::f1, KEY_F1, XK_F1},
    KeyRow{Key::f2, KEY_F2, XK_F2},
    KeyRow{Key::f3, KEY_F3, XK_F3},
    KeyRow{Key::f4, KEY_F4, XK_F4},
    KeyRow{Key::f5, KEY_F5, XK_F5},
    KeyRow{Key::f6, KEY_F6, XK_F6},
    KeyRow{Key::f7, KEY_F7, XK_F7},
    KeyRow{Key::f8, KEY_F8, XK_F8},
    KeyRow{Key::f9, KEY_F9, XK_F9},
    KeyRow{Key::f10, KEY_F10, XK_F10},
    KeyRow{Key::f11, KEY_F11, XK_F11},
    KeyRow{Key::f12, KEY_F12, XK_F12},
    KeyRow{Key::f16, KEY_F16, XK_F16},
    KeyRow{Key::f17, KEY_F17, XK_F17},
    KeyRow{Key::f18, KEY_F18, XK_F18},
    KeyRow{Key::f19, KEY_F19, XK_F19},
    KeyRow{Key::f20, KEY_F20, XK_F20},
    KeyRow{Key::printScreen, KEY_SYSRQ, XK_Print},
    KeyRow{Key::scrollLock, KEY_SCROLLLOCK, XK_Scroll_Lock},
    KeyRow{Key::pause, KEY_PAUSE, XK_Pause},
    KeyRow{Key::keypad0, KEY_KP0, XK_KP_0},
    KeyRow{Key::keypad1, KEY_KP1, XK_KP_1},
    KeyRow{Key::keypad2, KEY_KP2, XK_KP_2},
    KeyRow{Key::keypad3, KEY_KP3, XK_KP_3},
    KeyRow{Key::keypad4, KEY_KP4, XK_KP_4},
    KeyRow{Key::keypad5, KEY_KP5, XK_KP_5},
    KeyRow{Key::keypad6, KEY_KP6, XK_KP_6},
    KeyRow{Key::keypad7, KEY_KP7, XK_KP_7},
    KeyRow{Key::keypad8, KEY_KP8, XK_KP_8},
    KeyRow{Key::keypad9, KEY_KP9, XK_KP_9},
    KeyRow{Key::keypadDecimal, KEY_KPDOT, XK_KP_Decimal},
    KeyRow{Key::keypadMultiply, KEY_KPASTERISK, XK_KP_Multiply},
    KeyRow{Key::keypadPlus, KEY_KPPLUS, XK_KP_Add},
    KeyRow{Key::keypadMinus, KEY_KPMINUS, XK_KP_Subtract},
    KeyRow{Key::keypadDivide, KEY_KPSLASH, XK_KP_Divide},
    KeyRow{Key::keypadEnter, KEY_KPENTER, XK_KP_Enter},
    KeyRow{Key::keypadEquals, KEY_KPEQUAL, XK_KP_Equal},
    KeyRow{Key::keypadComma, KEY_KPJPCOMMA, XK_KP_Separator},
    KeyRow{Key::numLock, KEY_NUMLOCK, XK_Num_Lock},
    KeyRow{Key::volumeUp, KEY_VOLUMEUP, XF86XK_AudioRaiseVolume},
    KeyRow{Key::volumeDown, KEY_VOLUMEDOWN, XF86XK_AudioLowerVolume},
    KeyRow{Key::mute, KEY_MUTE, XF86XK_AudioMute},
    KeyRow{Key::yen, KEY_YEN, XK_yen},
    KeyRow{Key::ro, KEY_RO, XK_backslash},
};

// Volume up, volume down and mute appear here and also in the key table with the same codes and
// keysyms, so a volume key maps the same way whichever enumeration names it.
constexpr std::array mediaRows{
    MediaRow{MediaKey::volumeUp, KEY_VOLUMEUP, XF86XK_AudioRaiseVolume},
    MediaRow{MediaKey::volumeDown, KEY_VOLUMEDOWN, XF86XK_AudioLowerVolume},
    MediaRow{MediaKey::mute, KEY_MUTE, XF86XK_AudioMute},
    MediaRow{MediaKey::playPause, KEY_PLAYPAUSE, XF86XK_AudioPlay},
    MediaRow{MediaKey::nextTrack, KEY_NEXTSONG, XF86XK_AudioNext},
    MediaRow{MediaKey::previousTrack, KEY_PREVIOUSSONG, XF86XK_AudioPrev},
};

// Both tables are indexed by the enumeration's value.
static_assert([] {
    // Every row must sit at the index of its own key so key() can index directly; a row inserted
    // out of order fails the build.
    for (std::size_t i = 0; i < keyRows.size(); ++i)
        if (static_cast<std::size_t>(keyRows[i].key) != i) return false;
    // The size check catches an enumerator added after ro without a row, which the loop alone
    // would not notice.
    return keyRows.size() == static_cast<std::size_t>(Key::ro) + 1;
}());
// The same two checks for the media table, whose last enumerator must be previousTrack.
static_assert([] {
    for (std::size_t i = 0; i < mediaRows.size(); ++i)
        if (static_cast<std::size_t>(mediaRows[i].key) != i) return false;
    return mediaRows.size() == static_cast<std::size_t>(MediaKey::previousTrack) + 1;
}());

// The US layout: each key with the character it types alone and with Shift.
struct LayoutKey {
    // The code pressed to type the character, from the same code space as KeyRow::evdevCode.
    std::uint16_t evdevCode;
    // Read as unsigned char when compared with a code point, so these ASCII values equal their
    // Unicode code points.
    char plain;
    // Equal to plain for space, tab and enter. Because plain is tested first, these come back
    // without Shift.
    char shifted;
};

// Enter is listed under '\n', so a newline is typed as KEY_ENTER. A carriage return, or any
// character from 128 up, has no row and gets no key.
constexpr std::array layoutRows{
    LayoutKey{KEY_GRAVE, '`', '~'},
    LayoutKey{KEY_1, '1', '!'},
    LayoutKey{KEY_2, '2', '@'},
    LayoutKey{KEY_3, '3', '#'},
    LayoutKey{KEY_4, '4', '$'},
    LayoutKey{KEY_5, '5', '%'},
    LayoutKey{KEY_6, '6', '^'},
    LayoutKey{KEY_7, '7', '&'},
    LayoutKey{KEY_8, '8', '*'},
    LayoutKey{KEY_9, '9', '('},
    LayoutKey{KEY_0, '0', ')'},
    LayoutKey{KEY_MINUS, '-', '_'},
    LayoutKey{KEY_EQUAL, '=', '+'},
    LayoutKey{KEY_LEFTBRACE, '[', '{'},
    LayoutKey{KEY_RIGHTBRACE, ']', '}'},
    LayoutKey{KEY_BACKSLASH, '\\', '|'},
    LayoutKey{KEY_SEMICOLON, ';', ':'},
    LayoutKey{KEY_APOSTROPHE, '\'', '"'},
    LayoutKey{KEY_COMMA, ',', '<'},
    LayoutKey{KEY_DOT, '.', '>'},
    LayoutKey{KEY_SLASH, '/', '?'},
    LayoutKey{KEY_SPACE, ' ', ' '},
    LayoutKey{KEY_TAB, '\t', '\t'},
    LayoutKey{KEY_ENTER, '\n', '\n'},
    LayoutKey{KEY_A, 'a', 'A'},
    LayoutKey{KEY_B, 'b', 'B'},
    LayoutKey{KEY_C, 'c', 'C'},
    LayoutKey{KEY_D, 'd', 'D'},
    LayoutKey{KEY_E, 'e', 'E'},
    LayoutKey{KEY_F, 'f', 'F'},
    LayoutKey{KEY_G, 'g', 'G'},
    LayoutKey{KEY_H, 'h', 'H'},
    LayoutKey{KEY_I, 'i', 'I'},
    LayoutKey{KEY_J, 'j', 'J'},
    LayoutKey{KEY_K, 'k', 'K'},
    LayoutKey{KEY_L, 'l', 'L'},
    LayoutKey{KEY_M, 'm', 'M'},
    LayoutKey{KEY_N, 'n', 'N'},
    LayoutKey{KEY_O, 'o', 'O'},
    LayoutKey{KEY_P, 'p', 'P'},
    LayoutKey{KEY_Q, 'q', 'Q'},
    LayoutKey{KEY_R, 'r', 'R'},
    LayoutKey{KEY_S, 's', 'S'},
    LayoutKey{KEY_T, 't', 'T'},
    LayoutKey{KEY_U, 'u', 'U'},
    LayoutKey{KEY_V, 'v', 'V'},
    LayoutKey{KEY_W, 'w', 'W'},
    LayoutKey{KEY_X, 'x', 'X'},
    LayoutKey{KEY_Y, 'y', 'Y'},
    LayoutKey{KEY_Z, 'z', 'Z'},
};

} // namespace

// The spans view static arrays, so they stay valid for the whole run of the program.
std::span<const LinuxKeyTable::KeyRow> LinuxKeyTable::keys()
{
    return keyRows;
}

std::span<const LinuxKeyTable::MediaRow> LinuxKeyTable::mediaKeys()
{
    return mediaRows;
}

LinuxKeyTable::KeyRow LinuxKeyTable::key(Key key)
{
    // There is no range check: the static_assert ties the table to the enumeration, so each
    // enumerator lands on its own row. For Key::fn the row comes back with evdevCode and keysym 0,
    // and callers must treat that as "no key".
    return keyRows[static_cast<std::size_t>(key)];
}

std::optional<Key> LinuxKeyTable::keyWithEvdevCode(std::uint16_t evdevCode)
{
    // fn's row holds 0, so without this return a 0 would map back to Key::fn.
    if (evdevCode == 0) return std::nullopt;
    // A linear scan over the key table in enumeration order; the first row with the code wins.
    for (const KeyRow& row : keyRows)
        if (row.evdevCode == evdevCode) return row.key;
    return std::nullopt;
}

std::optional<Key> LinuxKeyTable::keyWithKeysym(std::uint32_t keysym)
{
    // Rejected for the same reason: fn's keysym is 0.
    if (keysym == 0) return std::nullopt;
    // The first match wins, so XK_backslash, which is on both the backslash and ro rows, maps to
    // Key::backslash. Media-only keysyms such as XF86XK_AudioPlay are not found, because only the
    // key table is scanned.
    for (const KeyRow& row : keyRows)
        if (row.keysym == keysym) return row.key;
    return std::nullopt;
}

LinuxKeyTable::MediaRow LinuxKeyTable::mediaKey(MediaKey key)
{
    // Indexed like key(), relying on the media table's static_assert.
    return mediaRows[static_cast<std::size_t>(key)];
}

// For example, U'a' matches KEY_A's plain column and gives {KEY_A, false}. U'?' matches
// KEY_SLASH's shifted column and gives {KEY_SLASH, true}. U'é' matches no row.
std::optional<LinuxKeyTable::TypedKey> LinuxKeyTable::usLayoutKey(char32_t c)
{
    for (const LayoutKey& row : layoutRows) {
        // Each row tests plain before shifted, and rows are tried in table order, so the earliest
        // row and the unshifted form win.
        if (static_cast<unsigned char>(row.plain) == c) return TypedKey{row.evdevCode, false};
        if (static_cast<unsigned char>(row.shifted) == c) return TypedKey{row.evdevCode, true};
    }
    // Every code point from 128 up ends here, as does any ASCII character missing from the table.
    return std::nullopt;
}

} // namespace tovaro
