/*
 * Implements the loopback ring and the device clock. writeMix stores each stereo frame as one
 * 64-bit word at its absolute frame index, masked to 16384 slots, then advances gWriteFrame.
 * readInput picks a start near gReadFrame and copies from the ring. It then rechecks the write
 * cursor and the overwrite floor, and drops any copy the writer lapped. The clock is
 * double-buffered: publishClock fills the slot not in use before bumping gClockSeed, and readClock
 * retries until the seed is unchanged around its loads.
 */
#include "macos/driver/LoopbackEngine.h"

#include "macos/driver/DriverState.h"
#include "macos/driver/HostClock.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tovaro::driver {

namespace {

// A frame travels as one 64-bit word so a reader never sees half of it.
inline UInt64 loadFrame(const Float32* frames, UInt64 index)
{
    UInt64 word;
    // Two Float32 samples make exactly 8 bytes; memcpy moves them as one word without a pointer
    // cast.
    std::memcpy(&word, frames + index * kChannels, sizeof word);
    return word;
}

inline void storeFrame(Float32* frames, UInt64 index, UInt64 word)
{
    std::memcpy(frames + index * kChannels, &word, sizeof word);
}

inline UInt64 slotFrame(UInt64 frame)
{
    // The mask works because 16384 is a power of two, so frame 16390 lands in slot 6.
    return gRing[frame & kRingMask].load(std::memory_order_acquire);
}

void copyFromRing(Float32* frames, UInt64 start, UInt64 count)
{
    UInt64 i = 0;
    // Unrolled by five; the second loop copies the zero to four frames left over.
    for (; i + 5 <= count; i += 5) {
        storeFrame(frames, i, slotFrame(start + i));
        storeFrame(frames, i + 1, slotFrame(start + i + 1));
        storeFrame(frames, i + 2, slotFrame(start + i + 2));
        storeFrame(frames, i + 3, slotFrame(start + i + 3));
        storeFrame(frames, i + 4, slotFrame(start + i + 4));
    }
    for (; i < count; ++i) storeFrame(frames, i, slotFrame(start + i));
}

void fillSilence(Float32* frames, UInt64 from, UInt64 to)
{
    // from and to are frame indices, and each frame takes kBytesPerFrame (8) bytes.
    if (to > from) std::memset(frames + from * kChannels, 0, (to - from) * kBytesPerFrame);
}

} // namespace

void zeroRing()
{
    for (auto& slot : gRing) slot.store(0, std::memory_order_relaxed);
}

void resetCursors()
{
    gWriteFrame.store(0, std::memory_order_release);
    gReadFrame.store(0, std::memory_order_release);
    gOverwriteFloor.store(0, std::memory_order_release);
    gHasReadSinceStart.store(false, std::memory_order_release);
    gReadCache.frameCount = 0;
}

void publishClock(UInt64 anchor, Float64 ticksPerFrame)
{
    // The seed rises by one per publication, so this writes the slot that readers are not
    // currently directed to.
    const UInt64 next = gClockSeed.load(std::memory_order_relaxed) + 1;
    ClockSlot& slot = gClockSlots[next & 1];
    slot.anchor.store(anchor, std::memory_order_release);
    slot.ticksPerFrame.store(ticksPerFrame, std::memory_order_release);
    // The seed is stored last, with release, so a reader that acquires it also sees both fields of
    // its slot.
    gClockSeed.store(next, std::memory_order_release);
}

void reanchorClock(UInt32 rate)
{
    // Example: 24,000,000 ticks per second at 48000 Hz gives 500 ticks per frame. A rate of 0
    // gives 0, which zeroTimeStampAt answers with the anchor.
    publishClock(hostTimeNow(), rate > 0 ? gTicksPerSecond / rate : 0.0);
}

ClockReading readClock()
{
    for (;;) {
        const UInt64 seed = gClockSeed.load(std::memory_order_acquire);
        const ClockSlot& slot = gClockSlots[seed & 1];
        const UInt64 anchor = slot.anchor.load(std::memory_order_acquire);
        const Float64 ticksPerFrame = slot.ticksPerFrame.load(std::memory_order_acquire);
        // An unchanged seed means no publication ran in between, so anchor and ticksPerFrame
        // belong together.
        if (gClockSeed.load(std::memory_order_acquire) == seed) return {anchor, ticksPerFrame, seed};
    }
}

ZeroTimeStamp zeroTimeStampAt(UInt64 now, UInt64 anchor, Float64 ticksPerFrame)
{
    const Float64 period = ticksPerFrame * kZeroTimeStampPeriod;
    // A zero, negative, NaN or infinite period, or a time before the anchor, yields sample time 0
    // at the anchor.
    if (!(period > 0) || !std::isfinite(period) || now < anchor) return {0, anchor};
    const Float64 cycles = std::floor(static_cast<Float64>(now - anchor) / period);
    // Example: at 500 ticks per frame, the period is 2,048,000 ticks. 5,000,000 ticks after the
    // anchor is two whole periods, giving sample time 8192 at anchor + 4,096,000.
    return {cycles * kZeroTimeStampPeriod, anchor + static_cast<UInt64>(std::floor(period * cycles))};
}

void writeMix(const Float32* frames, UInt32 frameCount)
{
    const bool active = gOutputActive.load(std::memory_order_acquire);
    const UInt64 n = frameCount;
    const UInt64 end = gWriteFrame.load(std::memory_order_relaxed) + n;
    // Published before any slot changes, so a reader that sees a replaced slot also sees the floor.
    gOverwriteFloor.store(end >= kRingFrames ? end - kRingFrames : 0, std::memory_order_release);
    // Example: a 20000-frame write keeps source frames 3616 to 19999.
    const UInt64 kept = std::min(n, kRingFrames); // an oversized write keeps its newest frames
    const UInt64 first = end - kept;
    for (UInt64 i = 0; i < kept; ++i) {
        // An inactive output still advances the cursor, writing zeros, so the input side keeps its
        // timing.
        const UInt64 word = active ? loadFrame(frames, n - kept + i) : 0;
        gRing[(first + i) & kRingMask].store(word, std::memory_order_release);
    }
    gWriteFrame.store(end, std::memory_order_release);
}

void readInput(Float32* frames, UInt32 frameCount, const AudioServerPlugInIOCycleInfo* cycle)
{
    const UInt64 n = frameCount;
    const UInt64 state = gInputState.load(std::memory_order_acquire);
    if ((state & 1) == 0) {
        fillSilence(frames, 0, n);
        return;
    }

    const Float64 inputTime = cycle ? cycle->mInputTime.mSampleTime : 0;
    ReadCache& cache = gReadCache;
    if (cycle && cache.frameCount == frameCount && cache.inputState == state && cache.sampleTime == inputTime) {
        std::memcpy(frames, cache.samples, n * kBytesPerFrame);
        return;
    }

    const UInt64 written = gWriteFrame.load(std::memory_order_acquire);
    const UInt64 cursor = gReadFrame.load(std::memory_order_relaxed);
    const UInt64 available = written > cursor ? written - cursor : 0;
    UInt64 start = cursor;
    // Example: n = 512, written = 10000, cursor = 0. The 10000 available frames exceed 4096, so
    // start jumps to 9488.
    if (available > std::max(n, kCatchUpFrames))
        start = written - std::min(n, kCatchUpFrames);
    else if (available > std::max(n, kFirstReadBacklogFrames) && !gHasReadSinceStart.load(std::memory_order_relaxed))
        start = written - n;
    // count is below n when the reader has caught up; the rest of the buffer becomes silence.
    const UInt64 count = written > start ? std::min(written - start, n) : 0;

    UInt64 valid = 0;
    if (count > 0) {
        copyFromRing(frames, start, count);
        // A writer may have lapped the reader during the copy; such frames are not played.
        const UInt64 writtenAfter = gWriteFrame.load(std::memory_order_acquire);
        const UInt64 floor = gOverwriteFloor.load(std::memory_order_acquire);
        // Any of these means some copied slots may hold newer frames. writtenAfter below start
        // also catches a reset that happened during the copy.
        const bool overwritten = writtenAfter < start || writtenAfter - start > kRingFrames || start < floor;
        valid = overwritten ? 0 : count;
    }
    fillSilence(frames, valid, n);

    // The cursor moves past the copied frames even when they were discarded, so they are never
    // read again.
    gReadFrame.store(start + count, std::memory_order_release);
    gHasReadSinceStart.store(true, std::memory_order_relaxed);
    // The cache is emptied before it is refilled, so reads of more than 4096 frames, or reads with
    // no cycle info, leave it empty.
    cache.frameCount = 0;
    if (cycle && frameCount <= kReadCacheFrames) {
        std::memcpy(cache.samples, frames, n * kBytesPerFrame);
        cache.sampleTime = inputTime;
        cache.inputState = state;
        cache.frameCount = frameCount;
    }
}

} // namespace tovaro::driver
