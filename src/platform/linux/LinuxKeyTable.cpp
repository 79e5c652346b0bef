#include "platform/linux/LinuxKeyTable.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>
#include <linux/input-event-codes.h>

#include <array>

namespace tovaro {

namespace {

using Key = LinuxKeyTable::Key;
using MediaKey = LinuxKeyTable::MediaKey;

// Virtual key codes name positions of the ANSI keyboard. Keys macOS reports for a PC keyboard
// map back to those PC keys: F13, F14 and F15 are Print Screen, Scroll Lock and Pause; Help is
// Insert; keypad Clear is Num Lock. The modifiers keep their side; Command is Super, Option is
// Alt. fn has no key on Linux keyboards.
constexpr std::array keyRows{
    // Letters.
    Key{0, KEY_A, XK_a},
    Key{1, KEY_S, XK_s},
    Key{2, KEY_D, XK_d},
    Key{3, KEY_F, XK_f},
    Key{4, KEY_H, XK_h},
    Key{5, KEY_G, XK_g},
    Key{6, KEY_Z, XK_z},
    Key{7, KEY_X, XK_x},
    Key{8, KEY_C, XK_c},
    Key{9, KEY_V, XK_v},
    Key{11, KEY_B, XK_b},
    Key{12, KEY_Q, XK_q},
    Key{13, KEY_W, XK_w},
    Key{14, KEY_E, XK_e},
    Key{15, KEY_R, XK_r},
    Key{16, KEY_Y, XK_y},
    Key{17, KEY_T, XK_t},
    Key{31, KEY_O, XK_o},
    Key{32, KEY_U, XK_u},
    Key{34, KEY_I, XK_i},
    Key{35, KEY_P, XK_p},
    Key{37, KEY_L, XK_l},
    Key{38, KEY_J, XK_j},
    Key{40, KEY_K, XK_k},
    Key{45, KEY_N, XK_n},
    Key{46, KEY_M, XK_m},
    // Digits.
    Key{18, KEY_1, XK_1},
    Key{19, KEY_2, XK_2},
    Key{20, KEY_3, XK_3},
    Key{21, KEY_4, XK_4},
    Key{22, KEY_6, XK_6},
    Key{23, KEY_5, XK_5},
    Key{25, KEY_9, XK_9},
    Key{26, KEY_7, XK_7},
    Key{28, KEY_8, XK_8},
    Key{29, KEY_0, XK_0},
    // Punctuation.
    Key{24, KEY_EQUAL, XK_equal},
    Key{27, KEY_MINUS, XK_minus},
    Key{30, KEY_RIGHTBRACE, XK_bracketright},
    Key{33, KEY_LEFTBRACE, XK_bracketleft},
    Key{39, KEY_APOSTROPHE, XK_apostrophe},
    Key{41, KEY_SEMICOLON, XK_semicolon},
    Key{42, KEY_BACKSLASH, XK_backslash},
    Key{43, KEY_COMMA, XK_comma},
    Key{44, KEY_SLASH, XK_slash},
    Key{47, KEY_DOT, XK_period},
    Key{50, KEY_GRAVE, XK_grave},
    Key{10, KEY_102ND, XK_less},
    // Editing and navigation.
    Key{36, KEY_ENTER, XK_Return},
    Key{48, KEY_TAB, XK_Tab},
    Key{49, KEY_SPACE, XK_space},
    Key{51, KEY_BACKSPACE, XK_BackSpace},
    Key{53, KEY_ESC, XK_Escape},
    Key{114, KEY_INSERT, XK_Insert},
    Key{115, KEY_HOME, XK_Home},
    Key{116, KEY_PAGEUP, XK_Prior},
    Key{117, KEY_DELETE, XK_Delete},
    Key{119, KEY_END, XK_End},
    Key{121, KEY_PAGEDOWN, XK_Next},
    Key{123, KEY_LEFT, XK_Left},
    Key{124, KEY_RIGHT, XK_Right},
    Key{125, KEY_DOWN, XK_Down},
    Key{126, KEY_UP, XK_Up},
    Key{110, KEY_COMPOSE, XK_Menu},
    // Modifiers.
    Key{55, KEY_LEFTMETA, XK_Super_L},
    Key{54, KEY_RIGHTMETA, XK_Super_R},
    Key{56, KEY_LEFTSHIFT, XK_Shift_L},
    Key{60, KEY_RIGHTSHIFT, XK_Shift_R},
    Key{58, KEY_LEFTALT, XK_Alt_L},
    Key{61, KEY_RIGHTALT, XK_Alt_R},
    Key{59, KEY_LEFTCTRL, XK_Control_L},
    Key{62, KEY_RIGHTCTRL, XK_Control_R},
    Key{57, KEY_CAPSLOCK, XK_Caps_Lock},
    Key{63, 0, 0},
    // Function keys.
    Key{122, KEY_F1, XK_F1},
    Key{120, KEY_F2, XK_F2},
    Key{99, KEY_F3, XK_F3},
    Key{118, KEY_F4, XK_F4},
    Key{96, KEY_F5, XK_F5},
    Key{97, KEY_F6, XK_F6},
    Key{98, KEY_F7, XK_F7},
    Key{100, KEY_F8, XK_F8},
    Key{101, KEY_F9, XK_F9},
    Key{109, KEY_F10, XK_F10},
    Key{103, KEY_F11, XK_F11},
    Key{111, KEY_F12, XK_F12},
    Key{105, KEY_SYSRQ, XK_Print},
    Key{107, KEY_SCROLLLOCK, XK_Scroll_Lock},
    Key{113, KEY_PAUSE, XK_Pause},
    Key{106, KEY_F16, XK_F16},
    Key{64, KEY_F17, XK_F17},
    Key{79, KEY_F18, XK_F18},
    Key{80, KEY_F19, XK_F19},
    Key{90, KEY_F20, XK_F20},
    // Keypad.
    Key{65, KEY_KPDOT, XK_KP_Decimal},
    Key{67, KEY_KPASTERISK, XK_KP_Multiply},
    Key{69, KEY_KPPLUS, XK_KP_Add},
    Key{71, KEY_NUMLOCK, XK_Num_Lock},
    Key{75, KEY_KPSLASH, XK_KP_Divide},
    Key{76, KEY_KPENTER, XK_KP_Enter},
    Key{78, KEY_KPMINUS, XK_KP_Subtract},
    Key{81, KEY_KPEQUAL, XK_KP_Equal},
    Key{82, KEY_KP0, XK_KP_0},
    Key{83, KEY_KP1, XK_KP_1},
    Key{84, KEY_KP2, XK_KP_2},
    Key{85, KEY_KP3, XK_KP_3},
    Key{86, KEY_KP4, XK_KP_4},
    Key{87, KEY_KP5, XK_KP_5},
    Key{88, KEY_KP6, XK_KP_6},
    Key{89, KEY_KP7, XK_KP_7},
    Key{91, KEY_KP8, XK_KP_8},
    Key{92, KEY_KP9, XK_KP_9},
    // Keys of Apple keyboards that have their own key codes.
    Key{72, KEY_VOLUMEUP, XF86XK_AudioRaiseVolume},
    Key{73, KEY_VOLUMEDOWN, XF86XK_AudioLowerVolume},
    Key{74, KEY_MUTE, XF86XK_AudioMute},
    // JIS keys.
    Key{93, KEY_YEN, XK_yen},
    Key{94, KEY_RO, XK_backslash},
    Key{95, KEY_KPJPCOMMA, XK_KP_Separator},
};

// The auxiliary-control key types (NX_KEYTYPE_...) of media keys.
constexpr std::array mediaRows{
    MediaKey{0, KEY_VOLUMEUP, XF86XK_AudioRaiseVolume},
    MediaKey{1, KEY_VOLUMEDOWN, XF86XK_AudioLowerVolume},
    MediaKey{2, KEY_BRIGHTNESSUP, XF86XK_MonBrightnessUp},
    MediaKey{3, KEY_BRIGHTNESSDOWN, XF86XK_MonBrightnessDown},
    MediaKey{7, KEY_MUTE, XF86XK_AudioMute},
    MediaKey{14, KEY_EJECTCD, XF86XK_Eject},
    MediaKey{16, KEY_PLAYPAUSE, XF86XK_AudioPlay},
    MediaKey{17, KEY_NEXTSONG, XF86XK_AudioNext},
    MediaKey{18, KEY_PREVIOUSSONG, XF86XK_AudioPrev},
    MediaKey{19, KEY_FASTFORWARD, XF86XK_AudioForward},
    MediaKey{20, KEY_REWIND, XF86XK_AudioRewind},
    MediaKey{21, KEY_KBDILLUMUP, XF86XK_KbdBrightnessUp},
    MediaKey{22, KEY_KBDILLUMDOWN, XF86XK_KbdBrightnessDown},
    MediaKey{23, KEY_KBDILLUMTOGGLE, XF86XK_KbdLightOnOff},
};

// The US layout: each key with the character it types alone and with Shift.
struct LayoutKey {
    std::uint16_t evdevCode;
    char plain;
    char shifted;
};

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

std::span<const LinuxKeyTable::Key> LinuxKeyTable::keys()
{
    return keyRows;
}

std::span<const LinuxKeyTable::MediaKey> LinuxKeyTable::mediaKeys()
{
    return mediaRows;
}

std::optional<LinuxKeyTable::Key> LinuxKeyTable::key(std::uint16_t macKeyCode)
{
    for (const Key& row : keyRows)
        if (row.macKeyCode == macKeyCode) return row;
    return std::nullopt;
}

std::optional<LinuxKeyTable::MediaKey> LinuxKeyTable::mediaKey(int nxKeyType)
{
    for (const MediaKey& row : mediaRows)
        if (row.nxKeyType == nxKeyType) return row;
    return std::nullopt;
}

std::optional<LinuxKeyTable::TypedKey> LinuxKeyTable::usLayoutKey(char32_t c)
{
    for (const LayoutKey& row : layoutRows) {
        if (static_cast<unsigned char>(row.plain) == c) return TypedKey{row.evdevCode, false};
        if (static_cast<unsigned char>(row.shifted) == c) return TypedKey{row.evdevCode, true};
    }
    return std::nullopt;
}

} // namespace tovaro
