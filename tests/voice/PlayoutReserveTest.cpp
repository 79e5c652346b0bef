#include "voice/PlayoutReserve.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tovaro;
using Portion = PlayoutReserve::Portion;

namespace {

// Round numbers: at 1000 frames per second a setting of 0.024 s is 24 frames.
constexpr double rate = 1000;

PlayoutReserve::Settings settings()
{
    PlayoutReserve::Settings s;
    s.initialSeconds = 0.024;
    s.minimumSeconds = 0.010;
    s.maximumSeconds = 0.060;
    s.growSeconds = 0.010;
    s.shrinkSeconds = 0.004;
    s.calmSeconds = 0.100;
    s.streamEndSeconds = 0.050;
    return s;
}

// A queue the test fills and the reserve drains, one callback at a time.
struct Playout {
    PlayoutReserve reserve{rate, settings()};
    size_t queued = 0;

    Portion render(size_t frames)
    {
        const Portion portion = reserve.take(queued, frames);
        queued -= portion.frames;
        return portion;
    }
};

} // namespace

TEST(PlayoutReserveTest, StartsOnceTheOldestSampleIsOneBufferPlusTheReserveOld)
{
    // 10-frame callbacks, goal 10 + 24 = 34 frames of age. Each row: frames arriving before the
    // callback, and what the callback plays.
    struct Step {
        size_t arriving;
        Portion expected;
    };
    const std::vector<Step> steps{
        {0, {0, 0}}, // nothing queued: no age
        {5, {0, 0}}, // at least 5 old
        {0, {0, 0}}, // at least 15 old
        {3, {9, 1}}, // at least 25 old: 9 frames more make 34
        {10, {0, 10}},
        {10, {0, 10}},
        {10, {0, 10}},
    };
    Playout p;
    for (size_t i = 0; i < steps.size(); ++i) {
        p.queued += steps[i].arriving;
        EXPECT_EQ(p.render(10), steps[i].expected) << "callback " << i;
    }
    EXPECT_TRUE(p.reserve.isPlaying());
    EXPECT_EQ(p.queued, 7u) << "what arrived beyond the first sample's delay stays in hand";
    EXPECT_EQ(p.reserve.insertedSilenceFrames(), 0u);
    EXPECT_EQ(p.reserve.underruns(), 0u);
}

TEST(PlayoutReserveTest, AStartFallsPartwayIntoABufferSoTheDelayIsExact)
{
    struct Case {
        size_t firstBurst; // frames queued at the first callback
        int silentCallbacks; // before the one that starts
        Portion expected; // what that one plays
    };
    // Goal: 34 frames of age; each silent callback adds 10 to what the queue's length shows.
    const std::vector<Case> cases{
        {60, 0, {0, 10}}, {34, 0, {0, 10}}, {30, 0, {4, 6}}, {25, 0, {9, 1}}, {24, 1, {0, 10}}, {20, 1, {4, 6}},
        {1, 3, {3, 1}}, // an utterance shorter than the reserve plays once its time has passed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("burst " + std::to_string(c.firstBurst));
        Playout p;
        p.queued = c.firstBurst;
        int silent = 0;
        Portion portion = p.render(10);
        while (portion == Portion{} && silent < 10) {
            ++silent;
            portion = p.render(10);
        }
        EXPECT_EQ(silent, c.silentCallbacks);
        EXPECT_EQ(portion, c.expected);
    }
}

TEST(PlayoutReserveTest, AGapInsideAStreamIsCountedFrameByFrameAndGrowsTheReserve)
{
    struct Step {
        size_t arriving;
        Portion expected;
    };
    const std::vector<Step> steps{
        {40, {0, 10}}, // 40 old: plays at once
        {0, {0, 10}},
        {0, {0, 10}},
        {0, {0, 10}}, // the queue is now empty
        {0, {0, 0}}, // dry: 10 frames of gap
        {0, {0, 0}}, // 20
        {5, {0, 0}}, // audio again: the gap was inside the stream; goal now 10 + 34; 30
        {30, {9, 1}}, // 35 old: 9 frames of silence (39 in all), then playout again
        {10, {0, 10}},
    };
    Playout p;
    for (size_t i = 0; i < steps.size(); ++i) {
        p.queued += steps[i].arriving;
        EXPECT_EQ(p.render(10), steps[i].expected) << "callback " << i;
    }
    EXPECT_EQ(p.reserve.insertedSilenceFrames(), 39u);
    EXPECT_EQ(p.reserve.underruns(), 1u);
    EXPECT_EQ(p.reserve.reserveFrames(), 34u);
}

TEST(PlayoutReserveTest, AShortFallCountsOnlyTheMissingFramesAndTheReserveGrowsToItsMaximum)
{
    Playout p;
    p.queued = 34;
    ASSERT_EQ(p.render(10), (Portion{0, 10}));
    ASSERT_EQ(p.render(10), (Portion{0, 10}));
    ASSERT_EQ(p.render(10), (Portion{0, 10}));
    EXPECT_EQ(p.render(10), (Portion{0, 4})) << "the link stalls: 4 frames where 10 were due";
    p.queued = 100; // everything late arrives at once: more than 34 + 10 old
    EXPECT_EQ(p.render(10), (Portion{0, 10}));
    EXPECT_EQ(p.reserve.insertedSilenceFrames(), 6u);
    EXPECT_EQ(p.reserve.underruns(), 1u);

    // Every further gap grows the reserve by 10, never past 60.
    std::vector<size_t> reserves;
    for (int gap = 0; gap < 5; ++gap) {
        p.queued = 0; // dry
        EXPECT_EQ(p.render(10), Portion{});
        p.queued = 200;
        p.render(10);
        reserves.push_back(p.reserve.reserveFrames());
    }
    EXPECT_EQ(reserves, (std::vector<size_t>{44, 54, 60, 60, 60}));
    EXPECT_EQ(p.reserve.underruns(), 6u);
}

TEST(PlayoutReserveTest, DrySinceLongerThanAStreamGapIsTheEndOfTheStreamNotSilenceInsideIt)
{
    Playout p;
    p.queued = 35;
    ASSERT_EQ(p.render(10), (Portion{0, 10}));
    ASSERT_EQ(p.render(10), (Portion{0, 10}));
    ASSERT_EQ(p.render(10), (Portion{0, 10}));
    EXPECT_EQ(p.render(10), (Portion{0, 5})) << "the stream's last samples";
    for (int i = 0; i < 5; ++i) EXPECT_EQ(p.render(10), (Portion{})); // 55 frames dry: over

    p.queued = 40; // the next utterance
    EXPECT_EQ(p.render(10), (Portion{0, 10}));
    EXPECT_EQ(p.reserve.insertedSilenceFrames(), 0u);
    EXPECT_EQ(p.reserve.underruns(), 0u);
    EXPECT_EQ(p.reserve.reserveFrames(), 24u);
}

TEST(PlayoutReserveTest, ShrinksSlowlyWhileTheQueueStaysFullAndNeverDropsAudio)
{
    Playout p;
    p.queued = 100;
    std::vector<size_t> reserves;
    for (int period = 0; period < 5; ++period) {
        for (int callback = 0; callback < 10; ++callback) { // 100 frames: one calm period
            ASSERT_EQ(p.render(10), (Portion{0, 10}));
            p.queued += 10;
        }
        reserves.push_back(p.reserve.reserveFrames());
    }
    EXPECT_EQ(reserves, (std::vector<size_t>{20, 16, 12, 10, 10})) << "by 4, down to the minimum of 10";
    EXPECT_EQ(p.queued, 100u) << "what was in hand still plays";
}

TEST(PlayoutReserveTest, AQueueThatCameWithinAStepOfEmptyKeepsTheReserve)
{
    Playout p;
    p.queued = 34;
    ASSERT_EQ(p.render(10), (Portion{0, 10})); // 24 left
    ASSERT_EQ(p.render(10), (Portion{0, 10})); // 14
    ASSERT_EQ(p.render(10), (Portion{0, 10})); // 4
    p.queued += 8;
    ASSERT_EQ(p.render(10), (Portion{0, 10})); // 2: closer to empty than the step of 4
    for (int callback = 0; callback < 30; ++callback) {
        p.queued += 10;
        ASSERT_EQ(p.render(10), (Portion{0, 10}));
    }
    EXPECT_EQ(p.reserve.reserveFrames(), 24u);
}

TEST(PlayoutReserveTest, SettingsAreClampedAndAnUnusableRateCountsAs48Kilohertz)
{
    PlayoutReserve::Settings s;
    s.initialSeconds = 1.0;
    s.minimumSeconds = 0.010;
    s.maximumSeconds = 0.005; // below the minimum: the minimum wins
    EXPECT_EQ(PlayoutReserve(48000, s).reserveFrames(), 480u);
    s.initialSeconds = -1;
    s.maximumSeconds = 0.1;
    EXPECT_EQ(PlayoutReserve(48000, s).reserveFrames(), 480u);
    EXPECT_EQ(PlayoutReserve(0).reserveFrames(), PlayoutReserve(48000).reserveFrames());
    EXPECT_EQ(PlayoutReserve(-1).reserveFrames(), PlayoutReserve(48000).reserveFrames());

    PlayoutReserve reserve(48000);
    EXPECT_EQ(reserve.take(1000, 0), Portion{}) << "an empty request takes nothing";
}
