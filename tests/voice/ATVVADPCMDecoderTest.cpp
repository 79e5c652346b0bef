/*
 * Tests the ATVV ADPCM decoder against hand-traced nibbles, an independent IMA reference decoder
 * and the project's encoder. Decoder state (predictor, step index and nibble order) lives in
 * public fields that the tests read and set directly. decode takes the bytes, the protocol
 * version, a frame size and a gain, and returns samples divided by 32768 together with their RMS
 * and DC offset. A six-byte header is read only for v04 data whose length equals the frame size;
 * otherwise every byte is data, and state carries on from the previous call.
 */
#include "voice/ATVVADPCMDecoder.h"

#include "atvv/IMAADPCMEncoder.h"
#include "voice/SoftLimiter.h"

#include "support/IMAReference.h"
#include "support/SpeechFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

using namespace tovaro;
using Bytes = std::vector<uint8_t>;

namespace {

// Turns 16-bit integer values into the decoder's float scale by dividing by 32768, so 11 becomes
// 11/32768.
std::vector<float> scaled(std::initializer_list<int> values)
{
    std::vector<float> out;
    for (int v : values) out.push_back(static_cast<float>(v) / 32768.0f);
    return out;
}

// The inverse of scaled: multiplies by 32768 and rounds to the nearest integer, so float samples
// compare exactly with integer references.
std::vector<int> toInts(const std::vector<float>& samples)
{
    std::vector<int> out;
    for (float s : samples) out.push_back(static_cast<int>(std::lround(s * 32768.0f)));
    return out;
}

} // namespace

TEST(ATVVADPCMDecoder, HighNibbleFirstDecodesTheWorkedExample)
{
    ATVVADPCMDecoder decoder;
    // One byte at v10 with frame size 0 is plain data, giving two samples from the default state
    // of predictor 0 and index 0.
    auto result = decoder.decode(Bytes{0x70}, ATVVVersion::v10, 0, 1.0f);
    // Nibble 7: 0 + (0 + 7 + 3 + 1) = 11, index 8; nibble 0: 11 + (16 >> 3) = 13, index 7.
    EXPECT_EQ(result.samples, scaled({11, 13}));
    EXPECT_EQ(decoder.predictor, 13);
    EXPECT_EQ(decoder.stepIndex, 7);
}

TEST(ATVVADPCMDecoder, LowNibbleFirstDecodesTheLowHalfFirst)
{
    ATVVADPCMDecoder decoder;
    decoder.highNibbleFirst = false;
    auto result = decoder.decode(Bytes{0x70}, ATVVVersion::v10, 0, 1.0f);
    // Nibble 0: 0 + (7 >> 3) = 0, index stays 0; nibble 7: 0 + 11, index 8.
    EXPECT_EQ(result.samples, scaled({0, 11}));
    EXPECT_EQ(decoder.predictor, 11);
    EXPECT_EQ(decoder.stepIndex, 8);
}

TEST(ATVVADPCMDecoder, V04FrameOfFrameSizeHasAHeaderWhosePredictorIsTheFirstSample)
{
    Bytes frame{0x00, 0x05, 0x01, 0xFF, 0x38, 0x20}; // sequence 5, remote 1, predictor -200, index 32
    // Pads the frame to 134 bytes with 0x70 data bytes, so the length matches the frame size and
    // the first six bytes are read as a header.
    frame.resize(134, 0x70);
    ATVVADPCMDecoder decoder;
    decoder.reset(1234, 3); // the header replaces whatever state there was
    auto result = decoder.decode(frame, ATVVVersion::v04, 134, 1.0f);
    // A header plus 128 data bytes gives one sample for the header predictor and two per data
    // byte: 1 + 256 = 257.
    ASSERT_EQ(result.samples.size(), 257u);
    EXPECT_EQ(result.samples[0], -200.0f / 32768.0f);

    // The reference starts from the header's state and decodes only the bytes after the header.
    test::IMAReferenceDecoder reference(-200, 32);
    auto expected = reference.decodeBytes(std::span(frame).subspan(6), true);
    std::vector<int> decoded = toInts(result.samples);
    EXPECT_EQ(std::vector<int>(decoded.begin() + 1, decoded.end()), std::vector<int>(expected.begin(), expected.end()));
    EXPECT_EQ(decoder.predictor, reference.predictor());
    EXPECT_EQ(decoder.stepIndex, reference.index());
}

TEST(ATVVADPCMDecoder, HeaderStepIndexAbove88IsCapped)
{
    // Seven bytes at frame size 7: a six-byte header whose step-index byte is 0xFF, then one data
    // byte holding two zero nibbles.
    Bytes frame{0, 0, 0, 0x00, 0x00, 0xFF, 0x00};
    ATVVADPCMDecoder decoder;
    auto result = decoder.decode(frame, ATVVVersion::v04, 7, 1.0f);
    ASSERT_EQ(result.samples.size(), 3u);
    // Index 88 (step 32767): nibble 0 adds 32767 >> 3 = 4095; then index 87 (step 29794) adds 3724.
    EXPECT_EQ(toInts(result.samples), (std::vector<int>{0, 4095, 7819}));
    // Each zero nibble lowers the index by one, so it goes from 88 to 87 to 86.
    EXPECT_EQ(decoder.stepIndex, 86);
}

// One layout case: the byte count, the protocol version, the frame size passed to decode, and
// whether a header is expected.
struct LayoutCase {
    const char* name;
    size_t length;
    ATVVVersion version;
    int frameSize;
    bool header;
};

class ATVVADPCMDecoderLayout : public ::testing::TestWithParam<LayoutCase> { };

TEST_P(ATVVADPCMDecoderLayout, UsesAHeaderOnlyForV04FramesOfFrameSize)
{
    const LayoutCase& c = GetParam();
    Bytes bytes(c.length);
    // A varying byte pattern, so the plain-data case is checked against many different nibbles.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);

    ATVVADPCMDecoder decoder;
    auto result = decoder.decode(bytes, c.version, c.frameSize, 1.0f);
    if (c.header) {
        // With a header there is one sample for its predictor plus two per remaining byte. So 134
        // bytes give 2 × 128 + 1 = 257 samples, and a six-byte frame gives 1.
        EXPECT_EQ(result.samples.size(), 2 * (c.length - 6) + 1);
    } else {
        // Decoded from byte 0 as plain data, header bytes included.
        ASSERT_EQ(result.samples.size(), 2 * c.length);
        test::IMAReferenceDecoder reference;
        auto expected = reference.decodeBytes(bytes, true);
        EXPECT_EQ(toInts(result.samples), std::vector<int>(expected.begin(), expected.end()));
    }
}

// A header is taken only for v04 data whose length equals a frame size of at least 6. Data shorter
// or longer than the frame size, a frame size of 0, a five-byte frame and any v10 data all decode
// as plain data.
INSTANTIATE_TEST_SUITE_P(Cases, ATVVADPCMDecoderLayout,
    ::testing::Values(LayoutCase{"v04AtFrameSize", 134, ATVVVersion::v04, 134, true},
        LayoutCase{"v04ShorterThanFrameSize", 133, ATVVVersion::v04, 134, false},
        LayoutCase{"v04LongerThanFrameSize", 135, ATVVVersion::v04, 134, false},
        LayoutCase{"v04WithoutFrameSize", 134, ATVVVersion::v04, 0, false},
        LayoutCase{"v04SixByteFrameIsHeaderOnly", 6, ATVVVersion::v04, 6, true},
        LayoutCase{"v04FiveByteFrameHasNoRoomForAHeader", 5, ATVVVersion::v04, 5, false},
        LayoutCase{"v10At134NeverHasAHeader", 134, ATVVVersion::v10, 134, false},
        LayoutCase{"v10Notification", 20, ATVVVersion::v10, 120, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ATVVADPCMDecoder, StateCarriesAcrossNotifications)
{
    Bytes stream(400);
    for (size_t i = 0; i < stream.size(); ++i) stream[i] = static_cast<uint8_t>((i * 97) ^ (i >> 3));
    ATVVADPCMDecoder whole;
    auto all = whole.decode(stream, ATVVVersion::v10, 0, 1.0f).samples;

    ATVVADPCMDecoder pieces;
    std::vector<float> joined;
    // The stream is cut into 20-byte pieces. Frame size 120 does not match their length, and the
    // version is v10, so no piece is read as a header.
    for (size_t at = 0; at < stream.size(); at += 20) {
        auto part = pieces.decode(std::span(stream).subspan(at, 20), ATVVVersion::v10, 120, 1.0f).samples;
        joined.insert(joined.end(), part.begin(), part.end());
    }
    EXPECT_EQ(joined, all);
    // Compares the whole decoder state, so both decoders must end with the same predictor, step
    // index and nibble order.
    EXPECT_EQ(pieces, whole);
}

TEST(ATVVADPCMDecoder, GainLimitsSamplesBelowFullScaleButLeavesTheDCOffsetAlone)
{
    // Nibble 7 repeatedly drives the predictor to +32767 within a few samples.
    const Bytes fullScale(64, 0x77);
    ATVVADPCMDecoder unity, loud;
    auto plain = unity.decode(fullScale, ATVVVersion::v10, 0, 1.0f);
    auto gained = loud.decode(fullScale, ATVVVersion::v10, 0, 4.0f);

    EXPECT_EQ(unity.predictor, 32767);
    EXPECT_EQ(plain.samples.back(), 32767.0f / 32768.0f);
    // At gain 4 the limiter holds every sample within its ceiling and the last sample reaches it.
    // The RMS stays above 0.95 because the signal sits near the ceiling.
    EXPECT_FLOAT_EQ(gained.samples.back(), SoftLimiter::ceiling);
    for (float s : gained.samples) EXPECT_LE(std::fabs(s), SoftLimiter::ceiling);
    EXPECT_GT(gained.rms, 0.95f);
    // The DC offset is measured before the gain, so it matches the unit-gain run.
    EXPECT_EQ(gained.dcOffset, plain.dcOffset);

    // The negative side saturates at -32768, and is limited the same way.
    ATVVADPCMDecoder down;
    // 0xFF is nibble 15 twice, the largest negative difference on each sample.
    auto negative = down.decode(Bytes(64, 0xFF), ATVVVersion::v10, 0, 4.0f);
    EXPECT_EQ(down.predictor, -32768);
    EXPECT_FLOAT_EQ(negative.samples.back(), -SoftLimiter::ceiling);
}

TEST(ATVVADPCMDecoder, MeasuresRmsOfGainedSamplesAndDCOfUnscaledValues)
{
    Bytes bytes{0x70, 0x12, 0x9A, 0x07, 0x44, 0xC3};
    ATVVADPCMDecoder probe;
    // A unit-gain decode of the same bytes supplies the unscaled values used for the expected DC
    // offset.
    auto unity = probe.decode(bytes, ATVVVersion::v10, 0, 1.0f);
    ATVVADPCMDecoder decoder;
    auto result = decoder.decode(bytes, ATVVVersion::v10, 0, 0.5f);
    double squares = 0, sum = 0;
    for (size_t i = 0; i < result.samples.size(); ++i) {
        squares += double(result.samples[i]) * result.samples[i];
        sum += unity.samples[i];
    }
    // RMS is taken over the samples at gain 0.5, while the DC offset is the absolute mean of the
    // unit-gain samples and so is never negative.
    EXPECT_FLOAT_EQ(result.rms, float(std::sqrt(squares / result.samples.size())));
    EXPECT_FLOAT_EQ(result.dcOffset, float(std::fabs(sum / result.samples.size())));
    EXPECT_GE(result.dcOffset, 0.0f);
}

TEST(ATVVADPCMDecoder, EmptyInputGivesNothingAndKeepsTheState)
{
    ATVVADPCMDecoder decoder;
    decoder.reset(-5, 40);
    // Even at v04 with a gain, no bytes means a default Result and untouched state.
    auto result = decoder.decode(Bytes{}, ATVVVersion::v04, 0, 1.8f);
    EXPECT_EQ(result, ATVVADPCMDecoder::Result{});
    EXPECT_EQ(decoder.predictor, -5);
    EXPECT_EQ(decoder.stepIndex, 40);
}

TEST(ATVVADPCMDecoder, ResetCapsTheStepIndexAndKeepsTheNibbleOrder)
{
    ATVVADPCMDecoder decoder;
    decoder.highNibbleFirst = false;
    // Index 200 is capped at 88 and the predictor is kept as given; reset leaves highNibbleFirst
    // as it was.
    decoder.reset(-200, 200);
    EXPECT_EQ(decoder.predictor, -200);
    EXPECT_EQ(decoder.stepIndex, 88);
    EXPECT_FALSE(decoder.highNibbleFirst);
    decoder.reset(32767, 88);
    EXPECT_EQ(decoder.stepIndex, 88);
}

TEST(ATVVADPCMDecoder, OutOfRangeFieldsSetDirectlyAreHeldInRange)
{
    ATVVADPCMDecoder decoder;
    // Fields written directly bypass reset, but decode must still keep the index at most 88 and
    // the predictor at most 32767.
    decoder.stepIndex = 500;
    decoder.predictor = 100000;
    auto result = decoder.decode(Bytes{0x00}, ATVVVersion::v10, 0, 1.0f);
    EXPECT_EQ(result.samples.size(), 2u);
    EXPECT_LE(decoder.stepIndex, 88);
    EXPECT_LE(decoder.predictor, 32767);
}

// Real speech through the project's encoder and decoder must match an independent IMA decoder
// sample for sample, and stay close to the original.
class ADPCMSpeechRoundTrip : public ::testing::TestWithParam<bool> { };

TEST_P(ADPCMSpeechRoundTrip, ContinuousV10StreamMatchesTheReferenceDecoder)
{
    const bool highNibbleFirst = GetParam();
    const std::vector<int16_t> pcm = test::speech16k();
    ASSERT_GT(pcm.size(), 16000u);

    IMAADPCMEncoder encoder(highNibbleFirst);
    Bytes stream = encoder.encode(pcm);
    // Two samples go into each byte, rounding up for an odd count, so 16001 samples give 8001
    // bytes.
    ASSERT_EQ(stream.size(), (pcm.size() + 1) / 2);

    ATVVADPCMDecoder decoder;
    decoder.highNibbleFirst = highNibbleFirst;
    std::vector<int> decoded;
    // Decoded in 20-byte pieces, the last one possibly shorter, with frame size 0 so that no piece
    // is taken for a header.
    for (size_t at = 0; at < stream.size(); at += 20) {
        const size_t n = std::min<size_t>(20, stream.size() - at);
        auto part = decoder.decode(std::span(stream).subspan(at, n), ATVVVersion::v10, 0, 1.0f);
        for (int v : toInts(part.samples)) decoded.push_back(v);
    }
    test::IMAReferenceDecoder reference;
    std::vector<int16_t> expected = reference.decodeBytes(stream, highNibbleFirst);
    ASSERT_EQ(decoded.size(), expected.size());
    EXPECT_EQ(decoded, std::vector<int>(expected.begin(), expected.end()));
    // After the whole stream, the decoder's state must equal the encoder's.
    EXPECT_EQ(decoder.predictor, encoder.predictor());
    EXPECT_EQ(decoder.stepIndex, encoder.stepIndex());
    // The reference decoding must also stay above 15 dB SNR against the original speech.
    EXPECT_GT(test::snrDecibels(pcm, expected), 15.0);
}

TEST_P(ADPCMSpeechRoundTrip, V04FramesMatchTheReferenceDecoder)
{
    const bool highNibbleFirst = GetParam();
    const std::vector<int16_t> pcm = test::speech16k();
    IMAADPCMEncoder encoder(highNibbleFirst);
    ATVVADPCMDecoder decoder;
    decoder.highNibbleFirst = highNibbleFirst;
    std::vector<int> decoded, expected;
    uint16_t sequence = 0;
    // Only whole frames of 257 samples are encoded; any trailing remainder is dropped.
    for (size_t at = 0; at + 257 <= pcm.size(); at += 257) {
        Bytes frame = encoder.encodeFrame(std::span(pcm).subspan(at, 257), sequence++, 0x01);
        // 257 samples make one header predictor and 256 nibbles, which is 6 header bytes plus 128
        // data bytes.
        ASSERT_EQ(frame.size(), 134u);
        auto result = decoder.decode(frame, ATVVVersion::v04, 134, 1.0f);
        ASSERT_EQ(result.samples.size(), 257u);
        for (int v : toInts(result.samples)) decoded.push_back(v);

        // Header bytes 3 and 4 hold the predictor as a signed 16-bit value, high byte first, and
        // byte 5 holds the step index. For example, 0xFF 0x38 reads as -200.
        const int predictor = static_cast<int16_t>(frame[3] << 8 | frame[4]);
        test::IMAReferenceDecoder reference(predictor, frame[5]);
        expected.push_back(predictor);
        for (int16_t v : reference.decodeBytes(std::span(frame).subspan(6), highNibbleFirst)) expected.push_back(v);
    }
    EXPECT_EQ(decoded, expected);
    // The original is cut to the decoded length, since the dropped remainder has no decoded
    // counterpart.
    std::vector<int16_t> original(pcm.begin(), pcm.begin() + static_cast<long>(decoded.size()));
    EXPECT_GT(test::snrDecibels(original, decoded), 15.0);
}

// Each round-trip test runs with both nibble orders, named highFirst and lowFirst.
INSTANTIATE_TEST_SUITE_P(NibbleOrder, ADPCMSpeechRoundTrip, ::testing::Bool(),
    [](const auto& info) { return info.param ? "highFirst" : "lowFirst"; });
