/*
 * Checks single-threaded AudioRingBuffer behaviour: the capacity floor, first-in-first-out reads
 * copied to both channels, zero fill past the available samples, the overflow rule that drops the
 * oldest samples, wraparound, calls that change nothing, and clear. Each test writes runs from
 * counting, whose consecutive values show exactly which samples survived. It then compares what
 * readStereo returns with a vector built the same way.
 */
#include "voice/AudioRingBuffer.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

using tovaro::AudioRingBuffer;

namespace {

// Fills with from, from + 1, and so on, so counting(4, 3) gives 4, 5, 6; unlike zeros, no value
// can be mistaken for the fill of an empty ring.
std::vector<float> counting(float from, size_t count)
{
    std::vector<float> samples(count);
    std::iota(samples.begin(), samples.end(), from);
    return samples;
}

struct Stereo {
    std::vector<float> left;
    std::vector<float> right;
};

// Reads into buffers pre-filled with a marker, so untouched frames would show.
Stereo readStereo(AudioRingBuffer& ring, size_t frames)
{
    Stereo out{std::vector<float>(frames, -7.0f), std::vector<float>(frames, -7.0f)};
    ring.read(out.left.data(), out.right.data(), std::ptrdiff_t(frames));
    return out;
}

} // namespace

// Any request under 1024, zero and negative included, gives 1024; larger requests such as 48000
// are kept as given.
TEST(AudioRingBuffer, CapacityIsNeverBelow1024)
{
    EXPECT_EQ(AudioRingBuffer(10).capacity(), 1024);
    EXPECT_EQ(AudioRingBuffer(0).capacity(), 1024);
    EXPECT_EQ(AudioRingBuffer(-5).capacity(), 1024);
    EXPECT_EQ(AudioRingBuffer(1024).capacity(), 1024);
    EXPECT_EQ(AudioRingBuffer(48000).capacity(), 48000);
}

TEST(AudioRingBuffer, StartsEmptyAndReadsZerosIntoBothChannels)
{
    AudioRingBuffer ring(10);
    EXPECT_EQ(ring.count(), 0);
    const Stereo out = readStereo(ring, 64);
    EXPECT_EQ(out.left, std::vector<float>(64, 0.0f));
    EXPECT_EQ(out.right, std::vector<float>(64, 0.0f));
}

TEST(AudioRingBuffer, ReadReturnsWrittenSamplesInOrderOnBothChannels)
{
    AudioRingBuffer ring(1024);
    ring.write(counting(1, 300));
    ring.write(counting(301, 200));
    EXPECT_EQ(ring.count(), 500);

    const Stereo first = readStereo(ring, 120);
    EXPECT_EQ(first.left, counting(1, 120));
    EXPECT_EQ(first.right, first.left);
    const Stereo rest = readStereo(ring, 380);
    EXPECT_EQ(rest.left, counting(121, 380));
    EXPECT_EQ(rest.right, rest.left);
    EXPECT_EQ(ring.count(), 0);
}

// The 1022 and 5 samples make 1027 against a capacity of 1024, so the three oldest go: 1019 values
// from 4 to 1022, then 2001 to 2005.
TEST(AudioRingBuffer, WritingFiveIntoA1022SampleRingOverwritesTheThreeOldest)
{
    AudioRingBuffer ring(10);
    ASSERT_EQ(ring.capacity(), 1024);
    ring.write(counting(1, 1022));
    ring.write(counting(2001, 5));
    EXPECT_EQ(ring.count(), 1024);

    const Stereo out = readStereo(ring, 1024);
    std::vector<float> expected = counting(4, 1019); // 1, 2 and 3 were overwritten
    const std::vector<float> fresh = counting(2001, 5);
    expected.insert(expected.end(), fresh.begin(), fresh.end());
    EXPECT_EQ(out.left, expected);
    EXPECT_EQ(out.right, expected);
    EXPECT_EQ(ring.count(), 0);
}

TEST(AudioRingBuffer, ReadingPastTheAvailableSamplesFillsZerosOnBothChannels)
{
    AudioRingBuffer ring(1024);
    ring.write(counting(1, 100));

    const Stereo out = readStereo(ring, 256);
    std::vector<float> expected = counting(1, 100);
    expected.resize(256, 0.0f);
    EXPECT_EQ(out.left, expected);
    EXPECT_EQ(out.right, expected);
}

// With nullptr as the right channel, left still gets the three samples and zeros for the two
// frames that had none.
TEST(AudioRingBuffer, LeftOnlyReadLeavesNoRightChannelToFill)
{
    AudioRingBuffer ring(1024);
    ring.write(counting(1, 3));
    std::vector<float> left(5, -7.0f);
    ring.read(left.data(), nullptr, 5);
    EXPECT_EQ(left, (std::vector<float>{1, 2, 3, 0, 0}));
}

// Reading 100 first leaves 600 older samples unread; a block at least as long as the ring then
// leaves only its own last 1024, so for 5000 the read starts at 5000 - 1023 = 3977.
TEST(AudioRingBuffer, ABlockLongerThanTheRingKeepsItsLastCapacitySamples)
{
    for (size_t length : {size_t(1024), size_t(1025), size_t(5000)}) {
        SCOPED_TRACE(length);
        AudioRingBuffer ring(1024);
        ring.write(counting(-50, 700)); // older content that the long block replaces entirely
        ring.read(std::vector<float>(100).data(), nullptr, 100);
        ring.write(counting(1, length));
        EXPECT_EQ(ring.count(), 1024);
        EXPECT_EQ(readStereo(ring, 1024).left, counting(float(length) - 1023, 1024));
    }
}

TEST(AudioRingBuffer, WrapsAroundTheEndOfStorageOnWriteAndRead)
{
    AudioRingBuffer ring(1024);
    ring.write(counting(1, 1000));
    EXPECT_EQ(readStereo(ring, 990).left, counting(1, 990));
    // Ten samples remain at 990...999; the next write wraps from index 1000 to 0.
    ring.write(counting(1001, 500));
    // The ten samples left over plus the 500 new ones make 510, below the capacity, so nothing is
    // dropped.
    EXPECT_EQ(ring.count(), 510);
    std::vector<float> expected = counting(991, 10);
    const std::vector<float> wrapped = counting(1001, 500);
    expected.insert(expected.end(), wrapped.begin(), wrapped.end());
    EXPECT_EQ(readStereo(ring, 510).left, expected);
}

// After the read 100 samples are unread; 1000 more make 1100, which is 76 over 1024, so the
// survivors start at 800 + 76 + 1 = 877.
TEST(AudioRingBuffer, OverflowAfterWrapDropsExactlyTheOldest)
{
    AudioRingBuffer ring(1024);
    ring.write(counting(1, 900));
    ring.read(std::vector<float>(800).data(), nullptr, 800); // head at 800, 100 unread
    ring.write(counting(901, 1000)); // 1100 would be unread: 76 oldest go
    EXPECT_EQ(ring.count(), 1024);
    EXPECT_EQ(readStereo(ring, 1024).left, counting(877, 1024));
}

// An empty write and reads of 0 or -3 frames leave the count at 10, and the -7 marker shows no
// destination sample was written.
TEST(AudioRingBuffer, EmptyWritesAndNonPositiveReadsChangeNothing)
{
    AudioRingBuffer ring(1024);
    ring.write(counting(1, 10));
    ring.write({});
    EXPECT_EQ(ring.count(), 10);

    std::vector<float> untouched(4, -7.0f);
    ring.read(untouched.data(), untouched.data(), 0);
    ring.read(untouched.data(), untouched.data(), -3);
    EXPECT_EQ(untouched, std::vector<float>(4, -7.0f));
    EXPECT_EQ(ring.count(), 10);
}

// Clearing after a partial read leaves the 500 unread samples unreachable; a later write reads
// back from its own first sample, with zeros after it.
TEST(AudioRingBuffer, ClearForgetsUnreadSamples)
{
    AudioRingBuffer ring(1024);
    ring.write(counting(1, 600));
    ring.read(std::vector<float>(100).data(), nullptr, 100);
    ring.clear();
    EXPECT_EQ(ring.count(), 0);
    EXPECT_EQ(readStereo(ring, 8).left, std::vector<float>(8, 0.0f));
    ring.write(counting(50, 3));
    EXPECT_EQ(readStereo(ring, 4).left, (std::vector<float>{50, 51, 52, 0}));
}
