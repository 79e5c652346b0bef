/*
 * Maps macOS virtual key codes to short display names through one static table built on first use.
 * name() looks a code up in that table and, for a code with no entry, builds a "Key(<code>)" text,
 * so every code yields some display string.
 */
#include "model/KeyCodeNames.h"

namespace tovaro {

const std::map<std::uint16_t, std::string>& KeyCodeNames::names()
{
    // A function-local static is built once on the first call, and C++ makes that first
    // initialisation thread-safe. The order of entries here does not matter because std::map sorts
    // by code. If a code appeared twice, the initializer-list insert would keep only its first
    // name.
    static const std::map<std::uint16_t, std::string> table{
        // Letters, under their ANSI key codes.
        {0, "A"},
        {1, "S"},
        {2, "D"},
        {3, "F"},
        {4, "H"},
        {5, "G"},
        {6, "Z"},
        {7, "X"},
        {8, "C"},
        {9, "V"},
        {11, "B"},
        {12, "Q"},
        {13, "W"},
        {14, "E"},
        {15, "R"},
        {16, "Y"},
        {17, "T"},
        {31, "O"},
        {32, "U"},
        {34, "I"},
        {35, "P"},
        {37, "L"},
        {38, "J"},
        {40, "K"},
        {45, "N"},
        {46, "M"},
        // Digits.
        {18, "1"},
        {19, "2"},
        {20, "3"},
        {21, "4"},
        {22, "6"},
        {23, "5"},
        {25, "9"},
        {26, "7"},
        {28, "8"},
        {29, "0"},
        // ANSI punctuation, by the unshifted character.
        {24, "="},
        {27, "-"},
        {30, "]"},
        {33, "["},
        {39, "'"},
        {41, ";"},
        {42, "\\"},
        {43, ","},
        {44, "/"},
        {47, "."},
        {50, "`"},
        // Special keys.
        {36, "↩"},
        {48, "⇥"},
        {49, "Space"},
        {51, "⌫"},
        {53, "⎋"},
        {115, "Home"},
        {116, "PgUp"},
        {117, "⌦"},
        {119, "End"},
        {121, "PgDn"},
        {123, "←"},
        {124, "→"},
        {125, "↓"},
        {126, "↑"},
        // Modifier keys.
        {54, "右⌘"},
        {55, "⌘"},
        {56, "⇧"},
        {57, "⇪"},
        {58, "⌥"},
        {59, "⌃"},
        {60, "右⇧"},
        {61, "右⌥"},
        {62, "右⌃"},
        {63, "fn"},
        // Function keys.
        {122, "F1"},
        {120, "F2"},
        {99, "F3"},
        {118, "F4"},
        {96, "F5"},
        {97, "F6"},
        {98, "F7"},
        {100, "F8"},
        {101, "F9"},
        {109, "F10"},
        {103, "F11"},
        {111, "F12"},
        {105, "F13"},
        {107, "F14"},
        {113, "F15"},
    };
    return table;
}

std::string KeyCodeNames::name(std::uint16_t keyCode)
{
    const auto& table = names();
    // The name of a found entry is returned as a copy, and the shared table is never changed.
    if (auto found = table.find(keyCode); found != table.end()) return found->second;
    // Example: code 10 has no entry, so it yields "Key(10)". Every code above 126 also takes this
    // path.
    return "Key(" + std::to_string(keyCode) + ")";
}

} // namespace tovaro
