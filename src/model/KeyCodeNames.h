#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace tovaro {

// Short display names of macOS virtual key codes: letters, digits, ANSI punctuation, the special
// and modifier keys and F1 to F15. Keypad keys and F16 and above have no entry.
struct KeyCodeNames {
    static const std::map<std::uint16_t, std::string>& names();
    // The table's name, or "Key(<code>)" for a code without an entry.
    static std::string name(std::uint16_t keyCode);
};

} // namespace tovaro
