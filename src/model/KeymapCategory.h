#pragma once

#include "core/RawValue.h"

#include <cstdint>
#include <string_view>

namespace tovaro {

// The colour group of a button in the keymap guide and the mapping list. The raw value is the
// case's identity. Display colours belong to the design kit.
enum class KeymapCategory : std::uint8_t {
    voxley,
    navigation,
    media,
    system,
};

std::string_view rawValue(KeymapCategory category);
std::string_view label(KeymapCategory category);

template <> std::span<const KeymapCategory> allCases<KeymapCategory>();

} // namespace tovaro
