// White-box tests of the engine and clock, on the driver's static core (its own copy of the
// driver state, separate from the loaded plug-in's).
#include "macos/driver/LoopbackEngine.h"
#include "macos/driver/DriverState.h"
#include "macos/driver/HostClock.h"
#include "macos/driver/IOEntryPoints.h"
#include "macos/driver/PlugInInterface.h"

#include "support/FakeHost.h"
#include "support/TestSignal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace tovaro::driver;
using tovaro::test::FakeHost;
using tovaro::test::signal;

namespace {

// Reads a frame's two interleaved Float32 samples as one 64-bit value, the form in which a ring
// slot holds a whole frame, so slots compare bit for bit with what was written.
UInt64 word(const std::vector<Float32>& samples, size_t frame)
{
    UInt64 value;
    std::memcpy(&value, samples.data() + 2 * frame, sizeof value);
    return value;
}

// Positions a ring length apart map to one slot through kRingMask, so this returns whichever of
// them was written last.
UInt64 slotOf(UInt64 frame)
{
    return gRing[frame & kRingMask].load();
}

// The static core keeps its state across tests, so SetUp stops IO until no client is left and then
// starts it once, giving each test the state of a fresh first start.
class Engine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(gInterface.Initialize(driverReference(), host.ref()), kAudioHardwareNoError);
        while (gIOClients.load() > 0) stopIO(driverReference(), kDeviceID, 1);
        ASSERT_EQ(startIO(driverReference(), kDeviceID, 1), kAudioHardwareNoError);
    }
    void TearDown() override { stopIO(driverReference(), kDeviceID, 1); }

    void write(const std::vector<Float32>& samples)
    {
        writeMix(samples.data(), static_cast<UInt32>(samples.size() / 2));
    }
    // Prefilling with 1.5 keeps an untouched frame from passing for silence; the null cycle
    // information keeps the read out of the cycle cache.
    std::vector<Float32> read(UInt32 frames)
    {
        std::vector<Float32> samples(frames * 2, 1.5f);
        readInput(samples.data(), frames, nullptr);
        return samples;
    }

    FakeHost host;
};

} // namespace

TEST(ZeroTimeStampMaths, CountsWholePeriodsSinceTheAnchor)
{
    const Float64 tpf = 1e9 / 48000; // 20833.33… ticks per frame
    const Float64 period = tpf * 4096;
    struct Case {
        UInt64 now;
        UInt64 anchor;
        Float64 ticksPerFrame;
        Float64 sampleTime;
        UInt64 hostTime;
    };
    const UInt64 a = 5'000'000'000;
    // Zero, negative, infinite and NaN rates, and times before the anchor, all give the anchor
    // itself at sample 0.
    const Case cases[] = {
        {a, a, tpf, 0, a},
        {a + 1, a, tpf, 0, a},
        {a + static_cast<UInt64>(period) - 1, a, tpf, 0, a},
        {a + static_cast<UInt64>(std::ceil(period)), a, tpf, 4096, a + static_cast<UInt64>(std::floor(period))},
        {a + static_cast<UInt64>(1000 * period) + 10, a, tpf, 4096000.0,
            a + static_cast<UInt64>(std::floor(1000 * period))},
        {a - 1, a, tpf, 0, a}, // before the anchor
        {a + 123456789, a, 0, 0, a}, // no clock yet
        {a + 123456789, a, -tpf, 0, a}, // nonsense rates give the anchor
        {a + 123456789, a, INFINITY, 0, a},
        {a + 123456789, a, NAN, 0, a},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now - c.anchor);
        const ZeroTimeStamp stamp = zeroTimeStampAt(c.now, c.anchor, c.ticksPerFrame);
        EXPECT_EQ(stamp.sampleTime, c.sampleTime);
        EXPECT_EQ(stamp.hostTime, c.hostTime);
    }
}

TEST(ZeroTimeStampMaths, HostTimesDoNotDriftOverLongRuns)
{
    // A day at 44.1 kHz on a 24 MHz clock: each stamp stays within a tick of anchor + k × period.
    const Float64 tpf = 24e6 / 44100;
    const UInt64 anchor = 77;
    for (UInt64 k : {1ull, 2ull, 1000ull, 930000ull}) {
        // One tick past the ceiling of the k-th boundary lands inside period k, so the stamp must
        // be sample k × 4096.
        const UInt64 now = anchor + static_cast<UInt64>(std::ceil(k * 4096 * tpf)) + 1;
        const ZeroTimeStamp stamp = zeroTimeStampAt(now, anchor, tpf);
        EXPECT_EQ(stamp.sampleTime, static_cast<Float64>(k * 4096));
        EXPECT_NEAR(static_cast<Float64>(stamp.hostTime), anchor + k * 4096 * tpf, 1.0);
    }
}

TEST(HostClockTimebase, TicksPerSecondFromTheTimebase)
{
    EXPECT_EQ(ticksPerSecondFromTimebase(1, 1), 1e9);
    // Ticks per second here is 1e9 × second / first, so (125, 3) gives 24e6; a zero in either
    // argument yields no value.
    EXPECT_EQ(ticksPerSecondFromTimebase(125, 3), 24e6);
    EXPECT_FALSE(ticksPerSecondFromTimebase(0, 1));
    EXPECT_FALSE(ticksPerSecondFromTimebase(1, 0));
    ASSERT_TRUE(hostTicksPerSecond());
    EXPECT_GT(*hostTicksPerSecond(), 0);
    const UInt64 first = hostTimeNow();
    EXPECT_GE(hostTimeNow(), first);
}

TEST(ClockPublication, EachPublicationUsesTheOtherSlotAndANewSeed)
{
    // Held around the publications; the seed grows by one per publication and its low bit picks
    // the slot, so consecutive publications alternate slots.
    ControlLock lock;
    const UInt64 seed = gClockSeed.load();
    publishClock(1000, 2.5);
    ClockReading reading = readClock();
    EXPECT_EQ(reading.seed, seed + 1);
    EXPECT_EQ(reading.anchor, 1000u);
    EXPECT_EQ(reading.ticksPerFrame, 2.5);
    EXPECT_EQ(gClockSlots[(seed + 1) & 1].anchor.load(), 1000u);

    publishClock(2000, 3.5);
    reading = readClock();
    EXPECT_EQ(reading.seed, seed + 2);
    EXPECT_EQ(reading.anchor, 2000u);
    // The previous publication is still intact in its slot for a reader that started on it.
    EXPECT_EQ(gClockSlots[(seed + 1) & 1].anchor.load(), 1000u);
}

TEST_F(Engine, AnOversizedWriteLeavesTheFloorOneRingBehindTheWriter)
{
    const auto samples = signal(0, 20000);
    write(samples);
    EXPECT_EQ(gWriteFrame.load(), 20000u);
    // The floor is the oldest frame still in the ring: 20000 − 16384 = 3616, since frames 0 to
    // 3615 were overwritten by 16384 to 19999.
    EXPECT_EQ(gOverwriteFloor.load(), 20000u - 16384u);
    for (UInt64 frame : {3616ull, 3617ull, 10000ull, 16383ull, 16384ull, 19999ull})
        EXPECT_EQ(slotOf(frame), word(samples, frame)) << frame;
}

TEST_F(Engine, TheFloorStaysAtZeroUntilTheRingIsFull)
{
    write(signal(0, 16000));
    EXPECT_EQ(gOverwriteFloor.load(), 0u);
    write(signal(16000, 384));
    EXPECT_EQ(gOverwriteFloor.load(), 0u);
    write(signal(16384, 1));
    // The floor is the write position less 16384, never below zero: 16384 frames leave it at 0,
    // the 16385th raises it to 1.
    EXPECT_EQ(gOverwriteFloor.load(), 1u);
}

TEST_F(Engine, AReadBeforeAnyWriteLeavesTheCursorAtZero)
{
    const auto samples = read(512);
    EXPECT_EQ(samples, std::vector<Float32>(1024, 0.0f));
    EXPECT_EQ(gReadFrame.load(), 0u);
    EXPECT_EQ(gWriteFrame.load(), 0u);
}

TEST_F(Engine, CursorsFollowTheCatchUpRules)
{
    write(signal(0, 10000));
    // With 10000 written, the first read after start jumps to the newest frames and leaves the
    // cursor at the write position; a 3000-frame backlog is then kept (10512), while 18000 − 10512
    // = 7488 behind jumps again.
    read(512);
    EXPECT_EQ(gReadFrame.load(), 10000u);
    EXPECT_TRUE(gHasReadSinceStart.load());
    write(signal(10000, 3000));
    read(512);
    EXPECT_EQ(gReadFrame.load(), 10512u);
    write(signal(13000, 5000));
    read(512);
    EXPECT_EQ(gReadFrame.load(), 18000u);
}

TEST_F(Engine, TheLastStopResetsCursorsButKeepsTheRing)
{
    const auto samples = signal(0, 600);
    write(samples);
    std::vector<Float32> cycleRead(512 * 2);
    AudioServerPlugInIOCycleInfo cycle{};
    readInput(cycleRead.data(), 512, &cycle);
    // Only a read with cycle information fills the cache, here with all 512 frames.
    ASSERT_EQ(gReadCache.frameCount, 512u);

    // The last stop clears cursors, floor, flag and cache but not slot contents, so frame 599
    // survives until the next start.
    ASSERT_EQ(stopIO(driverReference(), kDeviceID, 1), kAudioHardwareNoError);
    EXPECT_EQ(gWriteFrame.load(), 0u);
    EXPECT_EQ(gReadFrame.load(), 0u);
    EXPECT_EQ(gOverwriteFloor.load(), 0u);
    EXPECT_FALSE(gHasReadSinceStart.load());
    EXPECT_EQ(gReadCache.frameCount, 0u);
    EXPECT_EQ(slotOf(599), word(samples, 599));

    // The next start zeroes the ring.
    ASSERT_EQ(startIO(driverReference(), kDeviceID, 1), kAudioHardwareNoError);
    EXPECT_EQ(slotOf(599), 0u);
}

TEST_F(Engine, StartRefusesAClientBeyondTheCount)
{
    // A saturated client count makes the next start fail and leaves the count as it was; the saved
    // count is restored for later tests.
    const UInt32 clients = gIOClients.exchange(UINT32_MAX);
    EXPECT_EQ(startIO(driverReference(), kDeviceID, 9), kAudioHardwareIllegalOperationError);
    EXPECT_EQ(gIOClients.load(), UINT32_MAX);
    gIOClients.store(clients);
}

TEST(DriverReferences, TheCountSaturatesInsteadOfWrapping)
{
    void* driver = driverReference();
    // From one below the maximum, retain saturates at UINT32_MAX instead of wrapping, and a
    // release then steps down by one.
    const UInt32 saved = gReferences.exchange(UINT32_MAX - 1);
    EXPECT_EQ(retainDriver(driver), UINT32_MAX);
    EXPECT_EQ(retainDriver(driver), UINT32_MAX);
    EXPECT_EQ(releaseDriver(driver), UINT32_MAX - 1);
    gReferences.store(saved);
}
