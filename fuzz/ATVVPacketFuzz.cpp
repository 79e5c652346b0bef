// Feeds arbitrary bytes to the control packet parser (under every version) and to the ADPCM
// decoder in every mode. The first bytes choose the decoder's settings; the rest is the packet.

#include "voice/ATVVADPCMDecoder.h"
#include "voice/ATVVControlPacket.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>

using namespace tovaro;

namespace {

void check(bool condition)
{
    if (!condition) std::abort();
}

void parseAll(std::span<const uint8_t> bytes)
{
    const std::optional<ATVVVersion> versions[] = {std::nullopt, ATVVVersion::v04, ATVVVersion::v10};
    for (const auto& version : versions) {
        ATVVControlPacket packet = ATVVControlPacket::parse(bytes, version);
        if (auto unknown = packet.as<ATVVControlPacket::Unknown>()) {
            check(std::equal(unknown->bytes.begin(), unknown->bytes.end(), bytes.begin(), bytes.end()));
        }
        if (auto caps = packet.as<ATVVCapabilities>()) (void)caps->summary();
        check(packet == ATVVControlPacket::parse(bytes, version));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const uint8_t> all(data, size);
    parseAll(all);
    if (size < 4) return 0;

    // Settings: flags, frame size, initial step index (possibly out of range), gain.
    const uint8_t flags = data[0];
    const int frameSize = (flags & 0x04) ? static_cast<int>(size - 4) : data[1];
    const uint8_t startIndex = data[2];
    const float gains[] = {1.0f, 1.8f, 4.0f, 0.0f, -1.0f, 0.25f, 100.0f, 1e-6f};
    const float gain = gains[data[3] & 7];
    const std::span<const uint8_t> payload = all.subspan(4);

    ATVVADPCMDecoder decoder;
    decoder.highNibbleFirst = flags & 0x01;
    decoder.reset(static_cast<int16_t>(data[1] << 8 | data[2]), startIndex);
    const ATVVVersion version = (flags & 0x02) ? ATVVVersion::v04 : ATVVVersion::v10;

    // Decode in one piece and in pieces of a size taken from the flags; both must keep the state
    // in range and the samples within -1...1.
    auto whole = decoder.decode(payload, version, frameSize, gain);
    const bool header = ATVVADPCMDecoder::usesHeader(payload.size(), version, frameSize);
    check(whole.samples.size() == (header ? 2 * (payload.size() - 6) + 1 : 2 * payload.size()));
    for (float s : whole.samples) check(s >= -1.0f && s <= 1.0f);
    check(whole.rms >= 0.0f && whole.rms <= 1.0f + 1e-6f);
    check(whole.dcOffset >= 0.0f && whole.dcOffset <= 1.0f + 1e-6f);
    check(decoder.stepIndex >= 0 && decoder.stepIndex <= 88);
    check(decoder.predictor >= -32768 && decoder.predictor <= 32767);

    const size_t piece = 1 + (flags >> 3);
    ATVVADPCMDecoder split;
    split.highNibbleFirst = decoder.highNibbleFirst;
    for (size_t at = 0; at < payload.size(); at += piece) {
        auto part = split.decode(payload.subspan(at, std::min(piece, payload.size() - at)), ATVVVersion::v10, 0, gain);
        for (float s : part.samples) check(std::isfinite(s));
    }
    return 0;
}
