#pragma once

#include "voice/ATVVCapabilities.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tovaro {

// The complete values the host writes to the voice service's write characteristic. `caps` are
// the capabilities of the current connection; a v0.4 remote is one whose capabilities are known
// and report v0.4, every other situation (including capabilities not yet known) is treated as
// v1.0. `lastStreamID` is the stream id of the connection's most recent audio start.
struct ATVVCommands {
    using Bytes = std::vector<uint8_t>;

    // Opcode, protocol version 1.0, codec mask 0x0003 (both ADPCM codecs), interaction-model mask.
    static Bytes capabilitiesRequest() { return {0x0A, 0x01, 0x00, 0x00, 0x03, 0x03}; }
    static Bytes micOpen(const std::optional<ATVVCapabilities>& caps);
    static Bytes micClose(const std::optional<ATVVCapabilities>& caps, uint8_t lastStreamID);
    // v0.4 remotes have no extend command; the mic open command is written again instead.
    static Bytes micExtend(const std::optional<ATVVCapabilities>& caps, uint8_t lastStreamID);

    static bool isV04(const std::optional<ATVVCapabilities>& caps) { return caps && caps->version == ATVVVersion::v04; }
};

} // namespace tovaro
