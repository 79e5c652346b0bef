/*
 * Table-drives ATVVControlPacket::parse over raw control notifications, each paired with the
 * protocol version known so far, and compares the packet variant it returns. It also checks how
 * ATVVCapabilities picks a codec and builds its summary text. Malformed or unrecognised input
 * never fails; it comes back as Unknown holding every original byte. A separate test confirms that
 * the version changes the result only for the sync opcode.
 */
#include "voice/ATVVControlPacket.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace tovaro;
using Packet = ATVVControlPacket;
using Bytes = std::vector<uint8_t>;

namespace {

struct ParseCase {
    const char* name;
    Bytes bytes;
    std::optional<ATVVVersion> version;
    Packet expected;
};

// Builds the expected Unknown packet, which keeps the input bytes exactly as given.
Packet unknown(Bytes bytes)
{
    return {Packet::Unknown{std::move(bytes)}};
}

// Sync layout, traced by the cases: codec byte 0x02 (16 kHz), big-endian sequence 0x0010 = 16,
// predictor 0xFF38 = -200 read as signed 16-bit, index 0x20 = 32. Seven bytes are required.
const Bytes syncBytes{0x0A, 0x02, 0x00, 0x10, 0xFF, 0x38, 0x20};
// v0.4 capabilities reply: version bytes 00 04, then a codec word 00 03 of which only the low byte
// is kept, then frame size 0x0086 = 134, then a ninth byte that the result does not include. A
// v0.4 reply needs all nine bytes, while v1.0 needs seven.
const Bytes v04Caps{0x0B, 0x00, 0x04, 0x00, 0x03, 0x00, 0x86, 0x00, 0x14};

std::vector<ParseCase> parseCases()
{
    // Start packets: one or two bytes mean a host-opened 16 kHz start with reason and stream 0.
    // With three or more bytes, byte 1 is the reason, byte 2 the codec and byte 3 the stream, but
    // an unknown codec such as 0x05 resets the whole packet to the host-start form. Stop reads an
    // optional reason byte and ignores anything after it.
    return {
        {"empty", {}, std::nullopt, unknown({})},
        {"stopWithoutReason", {0x00}, std::nullopt, {Packet::AudioStop{0}}},
        {"stopWithReason", {0x00, 0x02}, std::nullopt, {Packet::AudioStop{2}}},
        {"stopIgnoresExtraBytes", {0x00, 0x02, 0xFF, 0xEE}, std::nullopt, {Packet::AudioStop{2}}},
        {"bareStartIsHostStartAt16k", {0x04}, ATVVVersion::v04, {Packet::AudioStart{0, ATVVCodec::adpcm16k, 0}}},
        {"twoByteStartIsHostStart", {0x04, 0x05}, std::nullopt, {Packet::AudioStart{0, ATVVCodec::adpcm16k, 0}}},
        {"startWithoutStream", {0x04, 0x01, 0x01}, std::nullopt, {Packet::AudioStart{1, ATVVCodec::adpcm8k, 0}}},
        {"startWithStream", {0x04, 0x01, 0x02, 0x07}, std::nullopt, {Packet::AudioStart{1, ATVVCodec::adpcm16k, 7}}},
        {"startWithUnknownCodecDropsReasonAndStream", {0x04, 0x03, 0x05, 0x07}, std::nullopt,
            {Packet::AudioStart{0, ATVVCodec::adpcm16k, 0}}},
        {"startSearch", {0x08}, std::nullopt, {Packet::StartSearch{}}},
        {"startSearchWithPayload", {0x08, 0x99, 0x01}, ATVVVersion::v04, {Packet::StartSearch{}}},
        {"syncWithoutVersion", syncBytes, std::nullopt, {Packet::AudioSync{ATVVCodec::adpcm16k, 16, -200, 32}}},
        {"syncOnV10", syncBytes, ATVVVersion::v10, {Packet::AudioSync{ATVVCodec::adpcm16k, 16, -200, 32}}},
        {"syncOnV04IsUnknown", syncBytes, ATVVVersion::v04, unknown(syncBytes)},
        {"shortSyncIsUnknown", {0x0A, 0x02, 0x00, 0x10, 0xFF, 0x38}, std::nullopt,
            unknown({0x0A, 0x02, 0x00, 0x10, 0xFF, 0x38})},
        {"syncWithBadCodecIsUnknown", {0x0A, 0x03, 0x00, 0x10, 0xFF, 0x38, 0x20}, std::nullopt,
            unknown({0x0A, 0x03, 0x00, 0x10, 0xFF, 0x38, 0x20})},
        {"sync8kMaxSequence", {0x0A, 0x01, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF}, ATVVVersion::v10,
            {Packet::AudioSync{ATVVCodec::adpcm8k, 65535, 32767, 255}}},
        {"capsV04", v04Caps, std::nullopt, {ATVVCapabilities{ATVVVersion::v04, 3, 0, 134}}},
        {"capsV04ReadsOnlyLowCodecByte", {0x0B, 0x00, 0x04, 0xFF, 0x01, 0x01, 0x00, 0x00, 0x00}, std::nullopt,
            {ATVVCapabilities{ATVVVersion::v04, 1, 0, 256}}},
        {"capsV04EightBytesIsUnknown", Bytes(v04Caps.begin(), v04Caps.end() - 1), std::nullopt,
            unknown(Bytes(v04Caps.begin(), v04Caps.end() - 1))},
        {"capsV10", {0x0B, 0x01, 0x00, 0x01, 0x03, 0x00, 0x78}, std::nullopt,
            {ATVVCapabilities{ATVVVersion::v10, 1, 3, 120}}},
        {"capsV10SixBytesIsUnknown", {0x0B, 0x01, 0x00, 0x01, 0x03, 0x00}, std::nullopt,
            unknown({0x0B, 0x01, 0x00, 0x01, 0x03, 0x00})},
        {"capsUnknownVersion", {0x0B, 0x02, 0x00, 0x01, 0x03, 0x00, 0x78, 0x00, 0x00}, std::nullopt,
            unknown({0x0B, 0x02, 0x00, 0x01, 0x03, 0x00, 0x78, 0x00, 0x00})},
        {"capsTwoBytes", {0x0B, 0x01}, std::nullopt, unknown({0x0B, 0x01})},
        {"micOpenError", {0x0C, 0x0F, 0x01}, std::nullopt, {Packet::MicOpenError{0x0F01}}},
        {"shortMicOpenErrorIsUnknown", {0x0C, 0x0F}, std::nullopt, unknown({0x0C, 0x0F})},
        {"otherOpcode", {0x0D, 0x01, 0x02}, std::nullopt, unknown({0x0D, 0x01, 0x02})},
        {"highOpcode", {0xFF}, ATVVVersion::v10, unknown({0xFF})},
    };
}

class ATVVControlPacketParse : public ::testing::TestWithParam<ParseCase> { };

} // namespace

TEST_P(ATVVControlPacketParse, GivesTheExpectedPacket)
{
    const ParseCase& c = GetParam();
    EXPECT_EQ(Packet::parse(c.bytes, c.version), c.expected);
}

// The lambda turns each case name into the gtest name, so case names must be unique and made of
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(Cases, ATVVControlPacketParse, ::testing::ValuesIn(parseCases()),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ATVVControlPacket, VersionOnlyMattersForTheSyncOpcode)
{
    // Holds one sample for each opcode other than sync, plus an unassigned 0x42. Every non-sync
    // path is thus compared across nullopt, v0.4 and v1.0.
    const std::vector<Bytes> samples{
        {0x00, 0x01}, {0x04, 0x01, 0x02, 0x09}, {0x08}, v04Caps, {0x0C, 0x00, 0x02}, {0x42}};
    for (const Bytes& bytes : samples) {
        Packet none = Packet::parse(bytes, std::nullopt);
        EXPECT_EQ(Packet::parse(bytes, ATVVVersion::v04), none);
        EXPECT_EQ(Packet::parse(bytes, ATVVVersion::v10), none);
    }
}

TEST(ATVVCapabilities, PreferredCodecAndSummary)
{
    ATVVCapabilities v04{ATVVVersion::v04, 3, 0, 134};
    // Codec sets 3 and 2 both choose 16 kHz, and sets 1 and 0 choose 8 kHz, so the choice follows
    // bit 0x02.
    EXPECT_EQ(v04.preferredCodec(), ATVVCodec::adpcm16k);
    EXPECT_EQ(v04.summary(), "v0.4 · 16 kHz ADPCM · 帧长 134");

    ATVVCapabilities v10{ATVVVersion::v10, 2, 3, 120};
    EXPECT_EQ(v10.summary(), "v1.0 · 16 kHz ADPCM · 帧长 120");

    EXPECT_EQ((ATVVCapabilities{ATVVVersion::v10, 1, 3, 120}.preferredCodec()), ATVVCodec::adpcm8k);
    EXPECT_EQ((ATVVCapabilities{ATVVVersion::v10, 0, 0, 0}.preferredCodec()), ATVVCodec::adpcm8k);
    EXPECT_EQ((ATVVCapabilities{ATVVVersion::v10, 0, 0, 0}.summary()), "v1.0 · 8 kHz ADPCM · 帧长 0");
    // Equality includes the frame size; here only 134 versus 120 differs.
    EXPECT_NE(v04, (ATVVCapabilities{ATVVVersion::v04, 3, 0, 120}));
}
