/*
 * Translates between macOS virtual key codes and Key values through one constexpr table of
 * code/key pairs. The table is searched linearly in either direction. keyForMacKeyCode returns the
 * key of the first row with that code, and macKeyCode returns the code of the first row with that
 * key.
 */
#include "model/MacKeyCodes.h"

#include <array>
#include <utility>

namespace tovaro {

namespace {

struct Row {
    std::uint16_t code;
    Key key;
};

// Codes run in ascending order, and each code and each key appears in one row only. So the two
// lookups invert each other for every listed pair, and rows can be added anywhere without changing
// earlier results. Some codes are absent, such as 52, 66 and 102, and those codes have no key.
constexpr std::array rows{
    Row{0, Key::a},
    Row{1, Key::s},
    Row{2, Key::d},
    Row{3, Key::f},
    Row{4, Key::h},
    Row{5, Key::g},
    Row{6, Key::z},
    Row{7, Key::x},
    Row{8, Key::c},
    Row{9, Key::v},
    Row{10, Key::intlBackslash},
    Row{11, Key::b},
    Row{12, Key::q},
    Row{13, Key::w},
    Row{14, Key::e},
    Row{15, Key::r},
    Row{16, Key::y},
    Row{17, Key::t},
    Row{18, Key::digit1},
    Row{19, Key::digit2},
    Row{20, Key::digit3},
    Row{21, Key::digit4},
    Row{22, Key::digit6},
    Row{23, Key::digit5},
    Row{24, Key::equal},
    Row{25, Key::digit9},
    Row{26, Key::digit7},
    Row{27, Key::minus},
    Row{28, Key::digit8},
    Row{29, Key::digit0},
    Row{30, Key::rightBracket},
    Row{31, Key::o},
    Row{32, Key::u},
    Row{33, Key::leftBracket},
    Row{34, Key::i},
    Row{35, Key::p},
    Row{36, Key::enter},
    Row{37, Key::l},
    Row{38, Key::j},
    Row{39, Key::apostrophe},
    Row{40, Key::k},
    Row{41, Key::semicolon},
    Row{42, Key::backslash},
    Row{43, Key::comma},
    Row{44, Key::slash},
    Row{45, Key::n},
    Row{46, Key::m},
    Row{47, Key::period},
    Row{48, Key::tab},
    Row{49, Key::space},
    Row{50, Key::grave},
    Row{51, Key::backspace},
    Row{53, Key::escape},
    Row{54, Key::rightMeta},
    Row{55, Key::leftMeta},
    Row{56, Key::leftShift},
    Row{57, Key::capsLock},
    Row{58, Key::leftAlt},
    Row{59, Key::leftControl},
    Row{60, Key::rightShift},
    Row{61, Key::rightAlt},
    Row{62, Key::rightControl},
    Row{63, Key::fn},
    Row{64, Key::f17},
    Row{65, Key::keypadDecimal},
    Row{67, Key::keypadMultiply},
    Row{69, Key::keypadPlus},
    Row{71, Key::numLock},
    Row{72, Key::volumeUp},
    Row{73, Key::volumeDown},
    Row{74, Key::mute},
    Row{75, Key::keypadDivide},
    Row{76, Key::keypadEnter},
    Row{78, Key::keypadMinus},
    Row{79, Key::f18},
    Row{80, Key::f19},
    Row{81, Key::keypadEquals},
    Row{82, Key::keypad0},
    Row{83, Key::keypad1},
    Row{84, Key::keypad2},
    Row{85, Key::keypad3},
    Row{86, Key::keypad4},
    Row{87, Key::keypad5},
    Row{88, Key::keypad6},
    Row{89, Key::keypad7},
    Row{90, Key::f20},
    Row{91, Key::keypad8},
    Row{92, Key::keypad9},
    Row{93, Key::yen},
    Row{94, Key::ro},
    Row{95, Key::keypadComma},
    Row{96, Key::f5},
    Row{97, Key::f6},
    Row{98, Key::f7},
    Row{99, Key::f3},
    Row{100, Key::f8},
    Row{101, Key::f9},
    Row{103, Key::f11},
    Row{105, Key::printScreen},
    Row{106, Key::f16},
    Row{107, Key::scrollLock},
    Row{109, Key::f10},
    Row{110, Key::contextMenu},
    Row{111, Key::f12},
    Row{113, Key::pause},
    Row{114, Key::insert},
    Row{115, Key::home},
    Row{116, Key::pageUp},
    Row{117, Key::forwardDelete},
    Row{118, Key::f4},
    Row{119, Key::end},
    Row{120, Key::f2},
    Row{121, Key::pageDown},
    Row{122, Key::f1},
    Row{123, Key::leftArrow},
    Row{124, Key::rightArrow},
    Row{125, Key::downArrow},
    Row{126, Key::upArrow},
};

} // namespace

std::optional<Key> keyForMacKeyCode(std::uint16_t code)
{
    // A linear scan over the table. An unlisted code such as 52 gives nullopt.
    for (const Row& row : rows)
        if (row.code == code) return row.key;
    return std::nullopt;
}

std::uint16_t macKeyCode(Key key)
{
    for (const Row& row : rows)
        if (row.key == key) return row.code;
    // A key with no row also returns 0, the same value that Key::a maps to, so the result alone
    // cannot tell the two apart.
    return 0;
}

} // namespace tovaro
