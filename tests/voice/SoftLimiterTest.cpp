/*
 * Checks SoftLimiter's curve on its own and in decoded audio. The curve is tested directly:
 * identity up to the knee, never decreasing above it, under the ceiling, odd-symmetric and with
 * slope one at the knee. The two audio tests round-trip 16-bit samples through IMAADPCMEncoder and
 * ATVVADPCMDecoder at a chosen gain, then count samples at or past full scale.
 */
#include "voice/SoftLimiter.h"

#include "atvv/IMAADPCMEncoder.h"
#include "model/AppConfig.h"
#include "support/SpeechFixture.h"
#include "voice/ATVVADPCMDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace tovaro;

namespace {

// Samples at or past full scale: the flat tops of hard clipping.
int atFullScale(const std::vector<float>& samples)
{
    int count = 0;
    for (float s : samples)
        if (std::fabs(s) >= 1.0f) ++count;
    return count;
}

// Only the gain changes between calls; version and the other argument stay fixed, so the unity and
// gained decodes line up sample by sample.
std::vector<float> decodeWithGain(const std::vector<int16_t>& pcm, float gain)
{
    IMAADPCMEncoder encoder(true);
    const auto stream = encoder.encode(pcm);
    ATVVADPCMDecoder decoder;
    return decoder.decode(stream, ATVVVersion::v10, 0, gain).samples;
}

} // namespace

TEST(SoftLimiter, BelowTheKneeNothingChangesAboveItTheCurveIsSmoothAndStaysUnderTheCeiling)
{
    for (float x : {0.0f, 0.1f, -0.5f, 0.7f, SoftLimiter::knee, -SoftLimiter::knee})
        EXPECT_EQ(SoftLimiter::apply(x), x) << x;
    float previous = SoftLimiter::knee;
    for (float x = SoftLimiter::knee + 0.001f; x < 8.0f; x += 0.001f) {
        const float y = SoftLimiter::apply(x);
        EXPECT_GE(y, previous) << x; // never turns back
        EXPECT_LE(y, SoftLimiter::ceiling) << x;
        EXPECT_EQ(SoftLimiter::apply(-x), -y) << x; // symmetric
        previous = y;
    }
    // Slope one at the knee: no corner where the limiting starts.
    const float step = 1e-3f;
    // A forward difference over 0.001 above the knee must give a slope within 0.01 of one.
    EXPECT_NEAR((SoftLimiter::apply(SoftLimiter::knee + step) - SoftLimiter::knee) / step, 1.0f, 0.01f);
}

TEST(SoftLimiter, AFullScaleSineThroughTheHighestGainHasNoSampleAtFullScale)
{
    std::vector<int16_t> sine;
    for (int i = 0; i < 16000; ++i)
        sine.push_back(static_cast<int16_t>(32767 * std::sin(2 * std::numbers::pi * 440 * i / 16000.0)));
    // The gains run from 1.2 up to 5.0, with the configured default between, and each must stay
    // short of full scale yet peak above the knee.
    for (float gain : {1.2f, AppConfig::defaultConfig().micGain, 5.0f}) {
        const auto samples = decodeWithGain(sine, gain);
        EXPECT_EQ(atFullScale(samples), 0) << gain;
        float peak = 0;
        for (float s : samples) peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, SoftLimiter::knee) << gain; // still loud
    }
}

TEST(SoftLimiter, SpeechAtTheDefaultGainIsNotClippedAndItsQuietPartsAreOnlyAmplified)
{
    const std::vector<int16_t> speech = test::speech16k();
    const float gain = AppConfig::defaultConfig().micGain;
    const auto unity = decodeWithGain(speech, 1.0f);
    const auto gained = decodeWithGain(speech, gain);
    ASSERT_EQ(unity.size(), gained.size());
    EXPECT_EQ(atFullScale(gained), 0);
    int quiet = 0;
    for (size_t i = 0; i < unity.size(); ++i) {
        // Samples whose gained value stays within the knee must equal gain times the unity decode
        // exactly, and more than nine in ten samples must be such quiet ones.
        if (std::fabs(gain * unity[i]) > SoftLimiter::knee) continue;
        ++quiet;
        ASSERT_EQ(gained[i], gain * unity[i]) << i;
    }
    EXPECT_GT(quiet, static_cast<int>(unity.size() * 9 / 10));
}
