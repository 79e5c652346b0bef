/*
 * Drives the loopback device through the loaded plug-in's entry points with PlugInHarness:
 * WriteMix on the output stream fills a ring that ReadInput on the input stream drains, and tests
 * compare the frame positions read back with runs and silence. The second argument of readInput is
 * the cycle's input sample time; a repeat with the same time and size is served from the cycle
 * cache. Each fixture test begins with one IO client running; the standalone tests cover client
 * counting, out-pointer checks and the zero-timestamp clock, which advances in whole 4096-frame
 * periods from the anchor set at start.
 */
#include "support/PlugInHarness.h"
#include "support/TestSignal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

using namespace tovaro::test;

namespace {
constexpr AudioObjectID kDevice = 2;
constexpr AudioObjectID kInput = 3;
constexpr AudioObjectID kOutput = 4;

class LoopbackIO : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(harness.startIO(), kAudioHardwareNoError); }

    PlugInHarness harness;
};
} // namespace

TEST_F(LoopbackIO, AReadBeforeAnyWriteIsSilentAndKeepsTheCursor)
{
    // With nothing written the read is silent and the cursor stays at 0, so frame 0 is delivered
    // once it arrives.
    EXPECT_EQ(positions(harness.readInput(512, 0)), silence(512));
    ASSERT_EQ(harness.writeMix(signal(0, 512)), kAudioHardwareNoError);
    EXPECT_EQ(positions(harness.readInput(512, 512)), run(0, 512));
}

TEST_F(LoopbackIO, WhatIsWrittenIsReadBackAndARepeatedReadOfACycleComesFromTheCache)
{
    ASSERT_EQ(harness.writeMix(signal(0, 512)), kAudioHardwareNoError);
    // The sample time 1000 only labels this cycle; the same value and size below hit the cache.
    const auto first = harness.readInput(512, 1000);
    EXPECT_EQ(first, signal(0, 512));
    // More audio arrives, but the same cycle read again is the same audio ...
    ASSERT_EQ(harness.writeMix(signal(512, 512)), kAudioHardwareNoError);
    EXPECT_EQ(harness.readInput(512, 1000), first);
    // ... and the cursor did not move for it: the next cycle continues where the first ended.
    EXPECT_EQ(positions(harness.readInput(512, 1512)), run(512, 512));
}

TEST_F(LoopbackIO, ReadsWithoutCycleInformationAreNeverCached)
{
    ASSERT_EQ(harness.writeMix(signal(0, 1024)), kAudioHardwareNoError);
    // Two reads without cycle information advance the cursor 0 → 512 → 1024 instead of repeating.
    EXPECT_EQ(positions(harness.readInputWithoutCycle(512)), run(0, 512));
    EXPECT_EQ(positions(harness.readInputWithoutCycle(512)), run(512, 512));
    // A cycle whose request differs only in size is not the cached one either.
    ASSERT_EQ(harness.writeMix(signal(1024, 512)), kAudioHardwareNoError);
    // Same sample time 0 but 256 then 128 frames: both are fresh reads, moving the cursor 1024 →
    // 1280 → 1408.
    EXPECT_EQ(positions(harness.readInput(256, 0)), run(1024, 256));
    EXPECT_EQ(positions(harness.readInput(128, 0)), run(1280, 128));
}

TEST_F(LoopbackIO, TheFirstReadAfterAStartTakesTheNewestFrames)
{
    ASSERT_EQ(harness.writeMix(signal(0, 10000)), kAudioHardwareNoError);
    // 10000 − 512 = 9488: the first read after a start skips the backlog and ends at the write
    // position.
    EXPECT_EQ(positions(harness.readInput(512, 0)), run(9488, 512));
}

TEST_F(LoopbackIO, AModerateBacklogIsSkippedOnlyByTheFirstRead)
{
    ASSERT_EQ(harness.writeMix(signal(0, 3000)), kAudioHardwareNoError);
    // 3000 − 512 = 2488, leaving the cursor at 3000; the next 3000-frame backlog is not skipped.
    EXPECT_EQ(positions(harness.readInput(512, 0)), run(2488, 512));
    // Later reads with the same backlog keep their place.
    ASSERT_EQ(harness.writeMix(signal(3000, 3000)), kAudioHardwareNoError);
    EXPECT_EQ(positions(harness.readInput(512, 512)), run(3000, 512));
}

TEST_F(LoopbackIO, AReaderFarBehindJumpsToTheNewestFrames)
{
    ASSERT_EQ(harness.writeMix(signal(0, 512)), kAudioHardwareNoError);
    ASSERT_EQ(positions(harness.readInput(512, 0)), run(0, 512));
    ASSERT_EQ(harness.writeMix(signal(512, 5000)), kAudioHardwareNoError); // 5000 ahead
    // With the cursor at 512 and the writer at 5512, the 5000-frame backlog is too large, so the
    // read takes 5000 to 5511.
    EXPECT_EQ(positions(harness.readInput(512, 512)), run(5512 - 512, 512));
}

TEST_F(LoopbackIO, AReaderModeratelyBehindContinuesFromItsCursor)
{
    ASSERT_EQ(harness.writeMix(signal(0, 512)), kAudioHardwareNoError);
    ASSERT_EQ(positions(harness.readInput(512, 0)), run(0, 512));
    ASSERT_EQ(harness.writeMix(signal(512, 3000)), kAudioHardwareNoError); // 3000 ahead
    // A 3000-frame backlog is small enough that reads continue at 512 and 1024 without skipping.
    EXPECT_EQ(positions(harness.readInput(512, 512)), run(512, 512));
    EXPECT_EQ(positions(harness.readInput(512, 1024)), run(1024, 512));
}

TEST_F(LoopbackIO, AnUnderrunEndsInSilence)
{
    ASSERT_EQ(harness.writeMix(signal(0, 300)), kAudioHardwareNoError);
    // 300 frames then 212 silent ones; the cursor stops at 300, so the next read yields 300 to 399
    // then 412 silent frames.
    EXPECT_EQ(positions(harness.readInput(512, 0)), run(0, 300, 212));
    ASSERT_EQ(harness.writeMix(signal(300, 100)), kAudioHardwareNoError);
    EXPECT_EQ(positions(harness.readInput(512, 512)), run(300, 100, 412));
}

TEST_F(LoopbackIO, AnOversizedWriteKeepsItsNewestFrames)
{
    ASSERT_EQ(harness.writeMix(signal(0, 20000)), kAudioHardwareNoError);
    // The newest 4096 of 20000 frames: 15904 to 19999.
    EXPECT_EQ(positions(harness.readInput(4096, 0)), run(20000 - 4096, 4096));
}

TEST_F(LoopbackIO, AReadReachingPastTheRingPlaysSilenceNotStaleFrames)
{
    // Asking for all 20000 frames from the cursor at 0 would replay slots that now hold newer
    // frames; the read is discarded as overwritten.
    ASSERT_EQ(harness.writeMix(signal(0, 20000)), kAudioHardwareNoError);
    // The floor is 20000 − 16384 = 3616, and a 20000-frame read from 0 would begin below it.
    EXPECT_EQ(positions(harness.readInput(20000, 0)), silence(20000));
    // The reader moved past them and continues with what follows.
    ASSERT_EQ(harness.writeMix(signal(20000, 512)), kAudioHardwareNoError);
    EXPECT_EQ(positions(harness.readInput(512, 20000)), run(20000, 512));
}

TEST_F(LoopbackIO, InactiveOutputWritesSilenceAtTheNormalPace)
{
    // Deactivating the output changes what WriteMix stores, not how far it advances the writer.
    ASSERT_EQ(harness.setActive(kOutput, 0), kAudioHardwareNoError);
    ASSERT_EQ(harness.writeMix(signal(0, 512)), kAudioHardwareNoError);
    ASSERT_EQ(harness.setActive(kOutput, 1), kAudioHardwareNoError);
    ASSERT_EQ(harness.writeMix(signal(512, 512)), kAudioHardwareNoError);
    // The silent frames took their place in the ring: the reader moves through them.
    EXPECT_EQ(positions(harness.readInput(512, 0)), silence(512));
    EXPECT_EQ(positions(harness.readInput(512, 512)), run(512, 512));
}

TEST_F(LoopbackIO, InactiveInputReadsZerosWithoutMovingTheCursor)
{
    ASSERT_EQ(harness.writeMix(signal(0, 512)), kAudioHardwareNoError);
    ASSERT_EQ(harness.setActive(kInput, 0), kAudioHardwareNoError);
    // While the input is inactive both reads are zeros and the cursor stays at 0, so after
    // reactivation frames 0 to 511 follow.
    EXPECT_EQ(positions(harness.readInput(512, 0)), silence(512));
    EXPECT_EQ(positions(harness.readInput(512, 512)), silence(512));
    ASSERT_EQ(harness.setActive(kInput, 1), kAudioHardwareNoError);
    EXPECT_EQ(positions(harness.readInput(512, 1024)), run(0, 512));
}

TEST_F(LoopbackIO, OnlyWriteMixAndReadInputAreDone)
{
    const auto& api = harness.api();
    auto driver = harness.driver();
    struct Case {
        UInt32 operation;
        bool willDo;
    };
    // Only WriteMix and ReadInput are done, and each operation reports in-place; willDo starts
    // opposite to the expected answer so the call must write it.
    const Case cases[] = {
        {kAudioServerPlugInIOOperationWriteMix, true},
        {kAudioServerPlugInIOOperationReadInput, true},
        {kAudioServerPlugInIOOperationThread, false},
        {kAudioServerPlugInIOOperationCycle, false},
        {kAudioServerPlugInIOOperationConvertInput, false},
        {kAudioServerPlugInIOOperationProcessOutput, false},
        {kAudioServerPlugInIOOperationMixOutput, false},
        {kAudioServerPlugInIOOperationConvertMix, false},
    };
    for (const Case& c : cases) {
        Boolean willDo = !c.willDo;
        Boolean inPlace = false;
        EXPECT_EQ(api.WillDoIOOperation(driver, kDevice, 1, c.operation, &willDo, &inPlace), kAudioHardwareNoError);
        EXPECT_EQ(static_cast<bool>(willDo), c.willDo);
        EXPECT_TRUE(inPlace);
    }
    Boolean flag = false;
    // A missing out-pointer for either answer is refused.
    EXPECT_EQ(api.WillDoIOOperation(driver, kDevice, 1, kAudioServerPlugInIOOperationWriteMix, nullptr, &flag),
        kAudioHardwareIllegalOperationError);
    EXPECT_EQ(api.WillDoIOOperation(driver, kDevice, 1, kAudioServerPlugInIOOperationWriteMix, &flag, nullptr),
        kAudioHardwareIllegalOperationError);

    auto samples = signal(0, 4);
    auto doIO = [&](AudioObjectID stream, UInt32 operation, UInt32 frames, void* buffer) {
        return api.DoIOOperation(driver, kDevice, stream, 1, operation, frames, nullptr, buffer, nullptr);
    };
    // Each operation is tied to its stream: WriteMix on the input, ReadInput on the output and
    // MixOutput on the output are all unsupported.
    EXPECT_EQ(doIO(kInput, kAudioServerPlugInIOOperationWriteMix, 4, samples.data()),
        kAudioHardwareUnsupportedOperationError);
    EXPECT_EQ(doIO(kOutput, kAudioServerPlugInIOOperationReadInput, 4, samples.data()),
        kAudioHardwareUnsupportedOperationError);
    EXPECT_EQ(doIO(kOutput, kAudioServerPlugInIOOperationMixOutput, 4, samples.data()),
        kAudioHardwareUnsupportedOperationError);
    // IDs 0, 1, 2 (the device) and 5 are not streams, so each gives a bad-object error.
    for (AudioObjectID stream : {0u, 1u, 2u, 5u})
        EXPECT_EQ(doIO(stream, kAudioServerPlugInIOOperationWriteMix, 4, samples.data()), kAudioHardwareBadObjectError);
    // Nothing to move: success without touching anything.
    EXPECT_EQ(doIO(kOutput, kAudioServerPlugInIOOperationWriteMix, 0, samples.data()), kAudioHardwareNoError);
    // A null buffer is likewise a successful no-op; the silent read below shows none of these
    // calls put frames in the ring.
    EXPECT_EQ(doIO(kOutput, kAudioServerPlugInIOOperationWriteMix, 4, nullptr), kAudioHardwareNoError);
    EXPECT_EQ(doIO(kInput, kAudioServerPlugInIOOperationReadInput, 4, nullptr), kAudioHardwareNoError);
    EXPECT_EQ(positions(harness.readInput(4, 0)), silence(4));
}

TEST(LoopbackIOClients, StartAndStopCountClientsAndResetAtTheEnds)
{
    PlugInHarness harness;
    EXPECT_FALSE(harness.isRunning());
    ASSERT_EQ(harness.startIO(1), kAudioHardwareNoError);
    EXPECT_TRUE(harness.isRunning());
    ASSERT_EQ(harness.writeMix(signal(0, 512)), kAudioHardwareNoError);
    // A second client joins the running device without a reset.
    ASSERT_EQ(harness.startIO(2), kAudioHardwareNoError);
    EXPECT_EQ(positions(harness.readInput(256, 0)), run(0, 256));
    ASSERT_EQ(harness.stopIO(2), kAudioHardwareNoError);
    EXPECT_TRUE(harness.isRunning());
    EXPECT_EQ(positions(harness.readInput(256, 256)), run(256, 256));

    // The last client's stop resets the cursors; the next start begins from an empty ring.
    ASSERT_EQ(harness.writeMix(signal(512, 512)), kAudioHardwareNoError);
    // Stopping the last client clears the running state; the extra stop returns no error and
    // changes nothing.
    ASSERT_EQ(harness.stopIO(1), kAudioHardwareNoError);
    EXPECT_FALSE(harness.isRunning());
    EXPECT_EQ(harness.stopIO(1), kAudioHardwareNoError); // an unmatched stop is harmless
    EXPECT_FALSE(harness.isRunning());
    ASSERT_EQ(harness.startIO(1), kAudioHardwareNoError);
    // The restarted ring holds none of the earlier frames, so the read is silent; the next 100
    // frames come back as 0 to 99 followed by 412 silent ones.
    EXPECT_EQ(positions(harness.readInput(512, 0)), silence(512));
    ASSERT_EQ(harness.writeMix(signal(0, 100)), kAudioHardwareNoError);
    EXPECT_EQ(positions(harness.readInput(512, 512)), run(0, 100, 412));
}

// Each of the three out-pointers is required; a null one in any position is refused.
TEST(LoopbackClock, ZeroTimeStampNeedsItsOutPointers)
{
    PlugInHarness harness;
    Float64 sampleTime;
    UInt64 hostTime, seed;
    const auto& api = harness.api();
    EXPECT_EQ(api.GetZeroTimeStamp(harness.driver(), kDevice, 1, nullptr, &hostTime, &seed),
        kAudioHardwareIllegalOperationError);
    EXPECT_EQ(api.GetZeroTimeStamp(harness.driver(), kDevice, 1, &sampleTime, nullptr, &seed),
        kAudioHardwareIllegalOperationError);
    EXPECT_EQ(api.GetZeroTimeStamp(harness.driver(), kDevice, 1, &sampleTime, &hostTime, nullptr),
        kAudioHardwareIllegalOperationError);
}

TEST(LoopbackClock, StartingIOAnchorsANewClock)
{
    PlugInHarness harness;
    // Taken before the start so that the new anchor must fall between it and a reading taken
    // after.
    const UInt64 before = hostTicksNow();
    const auto initial = harness.zeroTimeStamp();
    ASSERT_EQ(harness.startIO(), kAudioHardwareNoError);
    const auto started = harness.zeroTimeStamp();
    // Starting IO publishes a new clock: a different seed, sample time 0 and an anchor host time
    // taken during startIO.
    EXPECT_NE(started.seed, initial.seed);
    EXPECT_EQ(started.sampleTime, 0);
    EXPECT_GE(started.hostTime, before);
    EXPECT_LE(started.hostTime, hostTicksNow());
    // A second client does not move the clock.
    ASSERT_EQ(harness.startIO(2), kAudioHardwareNoError);
    // A second client's start leaves the seed, and so the clock, unchanged.
    EXPECT_EQ(harness.zeroTimeStamp().seed, started.seed);
    ASSERT_EQ(harness.stopIO(2), kAudioHardwareNoError);
}

// The device clock follows the host clock in real time, so this test watches it advance over a
// few periods (about 130 ms at 96 kHz) and checks every reading against the anchor.
TEST(LoopbackClock, ZeroTimeStampsComeEveryPeriodAtTheAnchorPlusWholePeriods)
{
    PlugInHarness harness;
    ASSERT_EQ(harness.performChange(96000), kAudioHardwareNoError);
    ASSERT_EQ(harness.startIO(), kAudioHardwareNoError);
    const auto anchor = harness.zeroTimeStamp();
    ASSERT_EQ(anchor.status, kAudioHardwareNoError);
    ASSERT_EQ(anchor.sampleTime, 0);
    // At 96 kHz a 4096-frame period is about 42.7 ms, so three periods take about 128 ms; the 20 s
    // deadline only bounds a stalled clock.
    const Float64 ticksPerFrame = hostTicksPerSecond() / 96000;
    const Float64 period = 4096 * ticksPerFrame;

    Float64 lastSampleTime = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (lastSampleTime < 3 * 4096 && std::chrono::steady_clock::now() < deadline) {
        const UInt64 before = hostTicksNow();
        const auto stamp = harness.zeroTimeStamp();
        const UInt64 after = hostTicksNow();
        ASSERT_EQ(stamp.status, kAudioHardwareNoError);
        ASSERT_EQ(stamp.seed, anchor.seed);
        const Float64 k = stamp.sampleTime / 4096;
        // Each stamp marks a whole period k, never earlier than the last, at exactly anchor +
        // floor(k × period).
        ASSERT_EQ(k, std::floor(k)) << stamp.sampleTime;
        ASSERT_GE(stamp.sampleTime, lastSampleTime);
        ASSERT_EQ(stamp.hostTime, anchor.hostTime + static_cast<UInt64>(std::floor(k * period)));
        // The period that contains the moment of the call.
        ASSERT_LE(stamp.hostTime, after);
        // Together with hostTime ≤ after, the period's end lying past before means the call fell
        // within period k.
        ASSERT_GT(static_cast<Float64>(anchor.hostTime) + (k + 1) * period, static_cast<Float64>(before));
        lastSampleTime = stamp.sampleTime;
    }
    EXPECT_GE(lastSampleTime, 3 * 4096);
}
