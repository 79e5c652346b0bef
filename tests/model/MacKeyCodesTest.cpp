#include "model/MacKeyCodes.h"

#include "model/KeyCodeNames.h"

#include <gtest/gtest.h>

#include <set>

using namespace tovaro;

TEST(MacKeyCodes, EveryKeyHasOneCodeAndTheCodeNamesItAgain)
{
    std::set<std::uint16_t> codes;
    for (int i = 0; i <= static_cast<int>(Key::ro); ++i) {
        const Key key = static_cast<Key>(i);
        const std::uint16_t code = macKeyCode(key);
        EXPECT_TRUE(codes.insert(code).second) << "two keys share code " << code;
        EXPECT_EQ(keyForMacKeyCode(code), key) << code;
    }
}

TEST(MacKeyCodes, CodesOfTheFileMeanTheKeysTheyAlwaysMeant)
{
    const std::vector<std::pair<std::uint16_t, Key>> cases{
        {0, Key::a},
        {8, Key::c},
        {36, Key::enter},
        {49, Key::space},
        {53, Key::escape},
        {55, Key::leftMeta},
        {54, Key::rightMeta},
        {58, Key::leftAlt},
        {61, Key::rightAlt},
        {63, Key::fn},
        {105, Key::printScreen}, // F13 on an Apple keyboard
        {114, Key::insert}, // Help
        {71, Key::numLock}, // keypad Clear
        {123, Key::leftArrow},
        {126, Key::upArrow},
    };
    for (const auto& [code, key] : cases) {
        EXPECT_EQ(keyForMacKeyCode(code), key) << code;
        EXPECT_EQ(macKeyCode(key), code) << code;
    }
    // Codes no key has (an unused code, one past the table) stay unknown.
    for (std::uint16_t code : {52, 127, 200, 65535}) EXPECT_FALSE(keyForMacKeyCode(code)) << code;
    // Every key the application can name on screen can be posted.
    for (const auto& [code, name] : KeyCodeNames::names()) EXPECT_TRUE(keyForMacKeyCode(code)) << name;
}
