/*
 * Tests the IMA ADPCM encoder: its code choice and state on single samples, nibble packing, and
 * frame headers. Multi-sample streams are run back through the support reference decoder, and the
 * result is compared with the input or the encoder's final state.
 */
#include "atvv/IMAADPCMEncoder.h"

#include "support/IMAReference.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tovaro;
using Bytes = std::vector<uint8_t>;

TEST(IMAADPCMEncoder, PicksTheCodeClosestFromBelowAndTracksTheDecoderState)
{
    IMAADPCMEncoder encoder;
    // From (0, 0), step 7: a target of 11 needs all three magnitude bits (decodes to 11).
    EXPECT_EQ(encoder.encodeSample(11), 7);
    EXPECT_EQ(encoder.predictor(), 11);
    // Code 7 raises the step index by 8, from 0 to 8, which is why the next sample is quantised
    // with step 16.
    EXPECT_EQ(encoder.stepIndex(), 8);
    // Step 16: a difference of +2 is below a quarter step, code 0 (decodes to +2).
    EXPECT_EQ(encoder.encodeSample(13), 0);
    EXPECT_EQ(encoder.predictor(), 13);
    // Code 0 lowers the index by one, from 8 to 7.
    EXPECT_EQ(encoder.stepIndex(), 7);
    // Negative differences set the sign bit.
    EXPECT_EQ(encoder.encodeSample(-100) & 8, 8);
    EXPECT_LT(encoder.predictor(), 13);
}

TEST(IMAADPCMEncoder, PacksInTheChosenNibbleOrder)
{
    IMAADPCMEncoder high(true), low(false);
    const int16_t samples[] = {11, 13};
    // The two samples give codes 7 and 0, as in the test above. With `true` the first code goes
    // into the high nibble, giving 0x70; with `false` it goes into the low nibble, giving 0x07.
    EXPECT_EQ(high.encode(samples), (Bytes{0x70}));
    EXPECT_EQ(low.encode(samples), (Bytes{0x07}));
}

TEST(IMAADPCMEncoder, OddCountRepeatsTheLastSample)
{
    IMAADPCMEncoder encoder;
    const int16_t samples[] = {1000, 2000, 3000};
    Bytes bytes = encoder.encode(samples);
    // Three samples pack into 2 bytes because the fourth nibble encodes the last sample again. The
    // reference therefore decodes 4 samples and must end in the encoder's predictor and step
    // index.
    ASSERT_EQ(bytes.size(), 2u);
    test::IMAReferenceDecoder reference;
    auto decoded = reference.decodeBytes(bytes, true);
    ASSERT_EQ(decoded.size(), 4u);
    EXPECT_EQ(reference.predictor(), encoder.predictor());
    EXPECT_EQ(reference.index(), encoder.stepIndex());
}

TEST(IMAADPCMEncoder, FollowsASineWaveClosely)
{
    std::vector<int16_t> sine;
    // 1600 samples at 16 kHz make 0.1 s of a 440 Hz tone with amplitude 12000. The check below
    // skips the first 200 samples, 12.5 ms, while the step size adapts.
    for (int i = 0; i < 1600; ++i) sine.push_back(static_cast<int16_t>(12000 * std::sin(i * 2 * M_PI * 440 / 16000)));
    IMAADPCMEncoder encoder;
    Bytes bytes = encoder.encode(sine);
    test::IMAReferenceDecoder reference;
    auto decoded = reference.decodeBytes(bytes, true);
    // After the step size has adapted (a few ms), the error stays a small part of the amplitude.
    int worst = 0;
    for (size_t i = 200; i < sine.size(); ++i) worst = std::max(worst, std::abs(decoded[i] - sine[i]));
    EXPECT_LT(worst, 1500);
}

TEST(IMAADPCMEncoder, SaturatesWithoutWrapping)
{
    IMAADPCMEncoder encoder;
    std::vector<int16_t> square;
    // The signal alternates every 100 samples between the two extremes of `int16_t`. At samples 99
    // and 199 the decoded value must sit clamped at the extreme instead of overflowing to the
    // other sign.
    for (int i = 0; i < 400; ++i) square.push_back((i / 100) % 2 ? -32768 : 32767);
    Bytes bytes = encoder.encode(square);
    test::IMAReferenceDecoder reference;
    auto decoded = reference.decodeBytes(bytes, true);
    EXPECT_EQ(decoded[99], 32767);
    EXPECT_EQ(decoded[199], -32768);
}

TEST(IMAADPCMEncoder, FrameHeaderCarriesSequenceRemoteFirstSampleAndStepIndex)
{
    IMAADPCMEncoder encoder;
    encoder.reset(0, 40);
    std::vector<int16_t> samples(257, -200);
    Bytes frame = encoder.encodeFrame(samples, 0x0102, 0x07);
    // The first sample travels in the 6-byte header and the other 256 samples pack into 128 bytes,
    // so 6 + 128 = 134. The header holds sequence 0x0102, remote 0x07, the first sample -200 as
    // big-endian 0xFF38, and step index 40.
    ASSERT_EQ(frame.size(), 134u);
    EXPECT_EQ((Bytes(frame.begin(), frame.begin() + 6)), (Bytes{0x01, 0x02, 0x07, 0xFF, 0x38, 40}));
}

TEST(IMAADPCMEncoder, ResetCapsTheStepIndex)
{
    IMAADPCMEncoder encoder;
    encoder.reset(5, 255);
    EXPECT_EQ(encoder.predictor(), 5);
    // 255 is brought down to 88, the largest index of the IMA step table.
    EXPECT_EQ(encoder.stepIndex(), 88);
}
