#pragma once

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

// A raw string other than "v0.4" or "v1.0" names no version.
inline std::optional<ATVVVersion> atvvVersionFromRawValue(std::string_view raw)
{
    if (raw == "v0.4") return ATVVVersion::v04;
    if (raw == "v1.0") return ATVVVersion::v10;
    return std::nullopt;
}

} // namespace tovaro
