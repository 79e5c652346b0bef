/*
 * Maps each modifier case, through a constant table indexed by its enumeration value, to its
 * stored raw value and its details: a short symbol, a longer label and the Key that is the
 * modifier itself. Each accessor below reads one column of that row, details returns the whole
 * details column, and allCases returns the case column in table order.
 */
#include "model/ModifierName.h"

#include <array>

namespace tovaro {

namespace {

struct Row {
    ModifierName modifier;
    std::string_view raw;
    ModifierDetails details;
};

constexpr std::array<Row, 7> rows{{
    {ModifierName::command, "command", {"⌘", "⌘ Command", Key::leftMeta}},
    {ModifierName::option, "option", {"⌥", "⌥ Option", Key::leftAlt}},
    {ModifierName::control, "control", {"⌃", "⌃ Control", Key::leftControl}},
    {ModifierName::shift, "shift", {"⇧", "⇧ Shift", Key::leftShift}},
    {ModifierName::fn, "fn", {"fn", "fn 地球键", Key::fn}},
    {ModifierName::rightOption, "rightOption", {"右⌥", "右 ⌥ Option", Key::rightAlt}},
    {ModifierName::rightCommand, "rightCommand", {"右⌘", "右 ⌘ Command", Key::rightMeta}},
}};

// The table is indexed by the enumeration's value.
static_assert([] {
    for (size_t i = 0; i < rows.size(); ++i)
        if (static_cast<size_t>(rows[i].modifier) != i) return false;
    return true;
}());

constexpr std::array<ModifierName, rows.size()> cases = [] {
    std::array<ModifierName, rows.size()> out{};
    for (size_t i = 0; i < rows.size(); ++i) out[i] = rows[i].modifier;
    return out;
}();

// Indexes without a range check, so the argument must be one of the seven declared cases; the
// static_assert above keeps each row at its case's index.
const Row& row(ModifierName modifier)
{
    return rows[static_cast<size_t>(modifier)];
}

} // namespace

std::string_view rawValue(ModifierName modifier)
{
    return row(modifier).raw;
}
std::string_view symbol(ModifierName modifier)
{
    return row(modifier).details.symbol;
}
std::string_view label(ModifierName modifier)
{
    return row(modifier).details.label;
}
Key modifierKey(ModifierName modifier)
{
    return row(modifier).details.key;
}
ModifierDetails details(ModifierName modifier)
{
    return row(modifier).details;
}

template <> std::span<const ModifierName> allCases<ModifierName>()
{
    return cases;
}

} // namespace tovaro
