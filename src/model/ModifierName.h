#pragma once

#include "core/Keys.h"
#include "core/RawValue.h"

#include <cstdint>
#include <string_view>

namespace tovaro {

// One modifier key. `shift` and `control` are the left-hand keys; there is no right Shift or
// right Control case.
enum class ModifierName : std::uint8_t {
    command,
    option,
    control,
    shift,
    fn,
    rightOption,
    rightCommand,
};

struct ModifierDetails {
    std::string_view symbol;
    std::string_view label;
    Key key = Key::fn; // the modifier key itself
    bool operator==(const ModifierDetails&) const = default;
};

std::string_view rawValue(ModifierName modifier);
std::string_view symbol(ModifierName modifier);
std::string_view label(ModifierName modifier);
Key modifierKey(ModifierName modifier);
ModifierDetails details(ModifierName modifier);

template <> std::span<const ModifierName> allCases<ModifierName>();

} // namespace tovaro
