/*
 * Decodes a control notification into one of ATVVControlPacket's payload variants, choosing by its
 * first byte. Each opcode checks the length it needs before reading any field. parseCapabilities
 * picks its field layout from the big-endian version word. Malformed or unrecognised input falls
 * back to Unknown with a copy of the bytes, so callers still get the raw notification.
 */
#include "voice/ATVVControlPacket.h"

namespace tovaro {

namespace {

// Values of the first byte of a control notification, as parse dispatches on them.
enum Opcode : uint8_t {
    audioStop = 0x00,
    audioStart = 0x04,
    startSearch = 0x08,
    audioSync = 0x0A,
    capabilities = 0x0B,
    micOpenError = 0x0C,
};

uint16_t bigEndian16(std::span<const uint8_t> b, size_t at)
{
    // Callers check the length first; at and at + 1 must both lie inside b.
    return static_cast<uint16_t>(b[at] << 8 | b[at + 1]);
}

ATVVControlPacket unknown(std::span<const uint8_t> bytes)
{
    return {ATVVControlPacket::Unknown{std::vector<uint8_t>(bytes.begin(), bytes.end())}};
}

ATVVControlPacket parseCapabilities(std::span<const uint8_t> b)
{
    const size_t n = b.size();
    // Fewer than three bytes leave no room for the opcode plus the 16-bit version.
    if (n < 3) return unknown(b);
    const uint16_t version = bigEndian16(b, 1);
    if (version == 0x0004 && n >= 9) {
        // The codec field is 16 bits (b[3..4]); only its low byte carries codec bits. b[7..8] are
        // not used.
        return {ATVVCapabilities{ATVVVersion::v04, b[4], 0, bigEndian16(b, 5)}};
    }
    // v1.0 layout: codec mask b[3], interaction model b[4], frame size b[5..6]. For example, 0B 01
    // 00 03 01 00 78 gives mask 3, model 1 and frame size 120.
    if (version == 0x0100 && n >= 7) return {ATVVCapabilities{ATVVVersion::v10, b[3], b[4], bigEndian16(b, 5)}};
    return unknown(b);
}

} // namespace

ATVVControlPacket ATVVControlPacket::parse(std::span<const uint8_t> b, std::optional<ATVVVersion> version)
{
    const size_t n = b.size();
    // An empty notification has no opcode to dispatch on.
    if (n == 0) return unknown(b);
    switch (b[0]) {
    case audioStop:
        // A missing reason byte reads as 0.
        return {AudioStop{n >= 2 ? b[1] : uint8_t{0}}};
    case audioStart:
        if (n >= 3) {
            if (auto codec = fromRawValue<ATVVCodec>(b[2])) return {AudioStart{b[1], *codec, n >= 4 ? b[3] : uint8_t{0}}};
        }
        // A bare 0x04 (v0.4 remotes) or an unknown codec byte: a host-requested 16 kHz start.
        return {AudioStart{0, ATVVCodec::adpcm16k, 0}};
    case startSearch:
        return {StartSearch{}};
    case audioSync:
        // Needs 7 bytes: opcode, codec, 16-bit sequence, 16-bit predictor and step index. An
        // absent version is not v0.4, so the packet is parsed.
        if (version != ATVVVersion::v04 && n >= 7) {
            if (auto codec = fromRawValue<ATVVCodec>(b[1])) {
                // The predictor reinterprets the big-endian word as signed; for example, FF FE
                // gives -2.
                return {AudioSync{*codec, bigEndian16(b, 2), static_cast<int16_t>(bigEndian16(b, 4)), b[6]}};
            }
        }
        return unknown(b);
    case capabilities:
        return parseCapabilities(b);
    case micOpenError:
        if (n >= 3) return {MicOpenError{bigEndian16(b, 1)}};
        return unknown(b);
    default:
        return unknown(b);
    }
}

} // namespace tovaro
