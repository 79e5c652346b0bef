#pragma once

#include "atvv/ATVVCodec.h"
#include "atvv/ATVVVersion.h"

#include <cstdint>
#include <string>

namespace tovaro {

// What a remote reported about its voice service in its capabilities reply.
struct ATVVCapabilities {
    ATVVVersion version = ATVVVersion::v10;
    uint8_t codecs = 0; // bit mask: 0x01 adpcm8k, 0x02 adpcm16k
    uint8_t interactionModel = 0; // v1.0 replies only; 0 for v0.4
    int frameSize = 0; // audio frame size in bytes

    // 16 kHz whenever the remote offers it, otherwise 8 kHz (also for an empty mask).
    ATVVCodec preferredCodec() const { return (codecs & 0x02) ? ATVVCodec::adpcm16k : ATVVCodec::adpcm8k; }
    // "v1.0 · 16 kHz ADPCM · 帧长 120"
    std::string summary() const;

    bool operator==(const ATVVCapabilities&) const = default;
};

} // namespace tovaro
