/*
 * ModifierKeys holds the modifiers as a 16-bit mask whose bit i stands for entry i of
 * modifierOrder, so all nine modifier keys fit. Any other key maps to 0 and changes nothing.
 */
#include "core/Keys.h"

#include <array>

namespace tovaro {

namespace {

constexpr std::array modifierOrder{Key::leftMeta, Key::rightMeta, Key::leftShift, Key::rightShift, Key::leftAlt,
    Key::rightAlt, Key::leftControl, Key::rightControl, Key::fn};

// The key's bit in a ModifierKeys; 0 for a key that is not a modifier.
std::uint16_t bitOf(Key key)
{
    // capsLock is not in this list, so it is not a modifier here.
    for (std::size_t i = 0; i < modifierOrder.size(); ++i)
        if (modifierOrder[i] == key) return static_cast<std::uint16_t>(1u << i);
    return 0;
}

} // namespace

bool isModifierKey(Key key)
{
    return bitOf(key) != 0;
}

ModifierKeys::ModifierKeys(std::initializer_list<Key> keys)
{
    for (Key key : keys) insert(key);
}

void ModifierKeys::insert(Key key)
{
    bits_ = static_cast<std::uint16_t>(bits_ | bitOf(key));
}

void ModifierKeys::erase(Key key)
{
    bits_ = static_cast<std::uint16_t>(bits_ & ~bitOf(key));
}

bool ModifierKeys::contains(Key key) const
{
    const std::uint16_t bit = bitOf(key);
    return bit != 0 && (bits_ & bit) != 0;
}

std::vector<Key> ModifierKeys::keys() const
{
    std::vector<Key> out;
    // The output follows modifierOrder: {fn, leftShift} gives [leftShift, fn].
    for (Key key : modifierOrder)
        if (contains(key)) out.push_back(key);
    return out;
}

} // namespace tovaro
