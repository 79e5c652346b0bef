#pragma once

#include "core/RawValue.h"

#include <array>
#include <optional>
#include <string_view>

namespace tovaro {

// The remote's voice protocol version, persisted and shown by its raw value.
enum class ATVVVersion {
    v04, // "v0.4", wire value 0x00 0x04
    v10, // "v1.0", wire value 0x01 0x00
};

inline std::string_view rawValue(ATVVVersion version)
{
    return version == ATVVVersion::v04 ? "v0.4" : "v1.0";
}

inline constexpr std::array<ATVVVersion, 2> allATVVVersions{ATVVVersion::v04, ATVVVersion::v10};

// A raw string other than "v0.4" or "v1.0" names no version.
template <> inline std::span<const ATVVVersion> allCases<ATVVVersion>()
{
    return allATVVVersions;
}

} // namespace tovaro
