/*
 * Checks KeyCodeNames, the table that turns a key code into the short name or symbol shown on a
 * keycap. The table's size and the uniqueness of its names are fixed, every group of keys is
 * sampled, and codes outside the table fall back to a generated Key(n) text.
 */
#include "model/KeyCodeNames.h"

#include <gtest/gtest.h>

#include <set>

using namespace tovaro;

TEST(KeyCodeNames, HasEightySixEntries)
{
    // Both counts are 86: one name per entry and none repeated, so a pasted line with only its
    // code changed fails the second check.
    EXPECT_EQ(KeyCodeNames::names().size(), 86u);
    std::set<std::string> distinct;
    for (const auto& [code, name] : KeyCodeNames::names()) distinct.insert(name);
    EXPECT_EQ(distinct.size(), 86u); // no name was typed twice
}

TEST(KeyCodeNames, NamesOfEachGroup)
{
    // Each pair is a code and the exact name it must get. Letters, digits, punctuation, editing
    // and navigation keys, arrows, left and right modifiers, fn, and F1 to F15 are each covered.
    const std::vector<std::pair<std::uint16_t, std::string>> cases{
        {0, "A"},
        {1, "S"},
        {11, "B"},
        {31, "O"},
        {46, "M"},
        {45, "N"},
        {18, "1"},
        {22, "6"},
        {23, "5"},
        {25, "9"},
        {26, "7"},
        {28, "8"},
        {29, "0"},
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
    for (const auto& [code, name] : cases) EXPECT_EQ(KeyCodeNames::name(code), name) << code;
}

TEST(KeyCodeNames, CodesWithoutEntryReadAsKeyNumber)
{
    // Any code without an entry, up to 65535 (the largest std::uint16_t), reads Key( followed by
    // the decimal code and ), even for keys that exist but are not in the table.
    EXPECT_EQ(KeyCodeNames::name(106), "Key(106)"); // F16
    EXPECT_EQ(KeyCodeNames::name(200), "Key(200)");
    EXPECT_EQ(KeyCodeNames::name(10), "Key(10)"); // the ISO section key
    EXPECT_EQ(KeyCodeNames::name(82), "Key(82)"); // keypad 0
    EXPECT_EQ(KeyCodeNames::name(65535), "Key(65535)");
}
