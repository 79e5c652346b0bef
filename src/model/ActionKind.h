/*
 * Lists the kinds of mapped action; their values run from zero in declaration order, which the
 * name table's compile-time check relies on.
 */
#pragma once

#include "core/RawValue.h"

#include <cstdint>
#include <string_view>

namespace tovaro {

// What a MappedAction does.
enum class ActionKind : std::uint8_t {
    none,
    keyCombo,
    modifierTap,
    modifierHold,
    modifierChord,
    doubleModifier,
    media,
    system,
    toggleMouseMode,
    text,
    shell,
    openApp,
};

std::string_view rawValue(ActionKind kind);
std::string_view displayName(ActionKind kind);

template <> std::span<const ActionKind> allCases<ActionKind>();

} // namespace tovaro
