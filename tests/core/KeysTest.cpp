/*
 * Tests the modifier-key set and `isModifierKey`. The set keeps only modifier keys, lists them in
 * a fixed order whatever the insertion order, and treats left and right as different keys.
 */
#include "core/Keys.h"

#include <gtest/gtest.h>

using namespace tovaro;

TEST(Keys, ModifierKeysHoldOnlyModifiersAndListThemInAFixedOrder)
{
    // `Key::a` is dropped. The result comes out in the fixed order, not in the order the keys were
    // given.
    ModifierKeys keys{Key::fn, Key::rightAlt, Key::a, Key::leftMeta};
    EXPECT_EQ(keys.keys(), (std::vector<Key>{Key::leftMeta, Key::rightAlt, Key::fn}));
    EXPECT_TRUE(keys.contains(Key::rightAlt));
    EXPECT_FALSE(keys.contains(Key::leftAlt)); // the sides are apart
    EXPECT_FALSE(keys.contains(Key::a));
    keys.erase(Key::rightAlt);
    // Erasing a key that is not in the set, here `capsLock`, changes nothing.
    keys.erase(Key::capsLock);
    EXPECT_EQ(keys, (ModifierKeys{Key::leftMeta, Key::fn}));
    EXPECT_TRUE(ModifierKeys{}.empty());
    EXPECT_TRUE(ModifierKeys{Key::capsLock}.empty());
}

TEST(Keys, TheModifierKeysAreBothSidesOfMetaShiftAltControlAndFn)
{
    int modifiers = 0;
    // This counts the modifiers among every `Key` value from 0 up to `Key::ro`.
    for (int i = 0; i <= static_cast<int>(Key::ro); ++i)
        if (isModifierKey(static_cast<Key>(i))) ++modifiers;
    // Nine: left and right of meta, shift, alt and control, plus fn.
    EXPECT_EQ(modifiers, 9);
    for (Key key : {Key::leftMeta, Key::rightMeta, Key::leftShift, Key::rightShift, Key::leftAlt, Key::rightAlt,
             Key::leftControl, Key::rightControl, Key::fn})
        EXPECT_TRUE(isModifierKey(key)) << int(key);
    EXPECT_FALSE(isModifierKey(Key::capsLock));
}
