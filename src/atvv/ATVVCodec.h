#pragma once

#include "core/RawValue.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tovaro {

// The voice audio codec. Both are IMA ADPCM, 4 bits per sample, mono; the raw value is the
// codec byte on the wire.
enum class ATVVCodec : uint8_t {
    adpcm8k = 1,
    adpcm16k = 2,
};

inline uint8_t rawValue(ATVVCodec codec)
{
    return static_cast<uint8_t>(codec);
}

inline constexpr std::array<ATVVCodec, 2> allATVVCodecs{ATVVCodec::adpcm8k, ATVVCodec::adpcm16k};

// Any raw value other than 1 or 2 names no codec.
template <> inline std::span<const ATVVCodec> allCases<ATVVCodec>()
{
    return allATVVCodecs;
}

// Samples per second.
inline double sampleRate(ATVVCodec codec)
{
    return codec == ATVVCodec::adpcm8k ? 8000.0 : 16000.0;
}

// The text shown to the user.
inline std::string_view label(ATVVCodec codec)
{
    return codec == ATVVCodec::adpcm8k ? "8 kHz ADPCM" : "16 kHz ADPCM";
}

// The case name ("adpcm8k", "adpcm16k"), as tools print it.
inline std::string_view caseName(ATVVCodec codec)
{
    return codec == ATVVCodec::adpcm8k ? "adpcm8k" : "adpcm16k";
}

} // namespace tovaro
