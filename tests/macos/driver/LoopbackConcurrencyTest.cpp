// The engine under real concurrency: a writer and a reader on two threads, as an audio server
// with separate output and input threads would call them, plus configuration against property
// reads and the clock's publication against its readers. Each test runs for a fixed stretch of
// real time (a steady-clock deadline); CI runs these under ThreadSanitizer.
#include "macos/driver/DriverState.h"
#include "macos/driver/LoopbackEngine.h"

#include "support/PlugInHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace tovaro::test;

namespace {

constexpr AudioObjectID kDevice = 2;
constexpr AudioObjectID kInput = 3;
constexpr AudioObjectID kOutput = 4;

using Clock = std::chrono::steady_clock;

// Frame p carries p + 1 in its left channel's bits and a checksum of it in the right one, so a
// frame names its position and a torn frame (halves of two frames) is recognisable.
UInt32 checksum(UInt32 tag)
{
    return (tag * 2654435761u) ^ 0xA5A5A5A5u;
}

void putFrame(Float32* samples, UInt64 index, UInt64 position)
{
    const auto tag = static_cast<UInt32>(position + 1);
    const UInt32 check = checksum(tag);
    std::memcpy(samples + 2 * index, &tag, 4);
    std::memcpy(samples + 2 * index + 1, &check, 4);
}

enum class Frame { silence, signal, corrupt };

Frame decode(const Float32* samples, UInt64 index, UInt64& position)
{
    UInt32 tag, check;
    std::memcpy(&tag, samples + 2 * index, 4);
    std::memcpy(&check, samples + 2 * index + 1, 4);
    if (tag == 0 && check == 0) return Frame::silence;
    if (tag == 0 || check != checksum(tag)) return Frame::corrupt;
    position = tag - 1;
    return Frame::signal;
}

// The first failure seen by any thread.
class Failures {
public:
    void add(const std::string& message)
    {
        std::lock_guard lock(mutex_);
        if (first_.empty()) first_ = message;
        ++count_;
    }
    std::string first() const
    {
        std::lock_guard lock(mutex_);
        return first_;
    }
    long count() const
    {
        std::lock_guard lock(mutex_);
        return count_;
    }

private:
    mutable std::mutex mutex_;
    std::string first_;
    long count_ = 0;
};

} // namespace

TEST(LoopbackConcurrency, ConcurrentWriteMixAndReadInputDeliverOnlyWrittenFramesOrSilence)
{
    PlugInHarness harness;
    ASSERT_EQ(harness.startIO(), kAudioHardwareNoError);
    const auto& api = harness.api();
    const auto driver = harness.driver();
    const auto deadline = Clock::now() + std::chrono::milliseconds(2000);
    // Frames handed to WriteMix so far, announced before each call: no frame the reader gets may
    // lie beyond it.
    std::atomic<UInt64> announced{0};
    Failures failures;
    long writes = 0, reads = 0, deliveredFrames = 0, cachedReads = 0;

    std::thread writer([&] {
        std::vector<Float32> buffer(20000 * 2);
        UInt64 position = 0;
        for (long i = 0; Clock::now() < deadline; ++i) {
            // Mostly cycle-sized writes; now and then a single frame or an oversized burst.
            const UInt32 frames = i % 97 == 13 ? 20000 : i % 31 == 5 ? 1 : 512;
            for (UInt32 f = 0; f < frames; ++f) putFrame(buffer.data(), f, position + f);
            announced.store(position + frames, std::memory_order_release);
            OSStatus status = api.DoIOOperation(driver, kDevice, kOutput, 1, kAudioServerPlugInIOOperationWriteMix,
                frames, nullptr, buffer.data(), nullptr);
            if (status != kAudioHardwareNoError) failures.add("WriteMix failed");
            position += frames;
            ++writes;
        }
    });

    std::thread reader([&] {
        constexpr UInt32 n = 512;
        std::vector<Float32> buffer(n * 2), previous(n * 2);
        AudioServerPlugInIOCycleInfo info{};
        UInt64 deliveredEnd = 0;
        for (long i = 0; Clock::now() < deadline; ++i) {
            Float64 sampleTime;
            UInt64 hostTime, seed;
            if (api.GetZeroTimeStamp(driver, kDevice, 1, &sampleTime, &hostTime, &seed) != kAudioHardwareNoError)
                failures.add("GetZeroTimeStamp failed");
            // Every few cycles the server reads the same cycle again.
            const bool repeat = i % 7 == 3;
            if (!repeat) info.mInputTime.mSampleTime += n;
            ++info.mIOCycleCounter;
            OSStatus status = api.DoIOOperation(
                driver, kDevice, kInput, 1, kAudioServerPlugInIOOperationReadInput, n, &info, buffer.data(), nullptr);
            const UInt64 writtenAfter = announced.load(std::memory_order_acquire);
            ++reads;
            if (status != kAudioHardwareNoError) failures.add("ReadInput failed");
            if (repeat) {
                ++cachedReads;
                // Bitwise: the checksum channel may hold NaN patterns, which never compare equal.
                if (std::memcmp(buffer.data(), previous.data(), buffer.size() * sizeof(Float32)) != 0)
                    failures.add("a repeated read of a cycle differed");
                continue;
            }
            // A run of consecutive written frames, then silence.
            UInt64 first = 0, count = 0;
            bool silentTail = false;
            for (UInt64 f = 0; f < n; ++f) {
                UInt64 position = 0;
                switch (decode(buffer.data(), f, position)) {
                case Frame::corrupt:
                    failures.add("torn or foreign frame at index " + std::to_string(f));
                    break;
                case Frame::silence:
                    silentTail = true;
                    break;
                case Frame::signal:
                    if (silentTail) failures.add("a written frame after silence");
                    if (count == 0) first = position;
                    if (position != first + count) failures.add("frames out of order or stale");
                    ++count;
                    break;
                }
            }
            if (count > 0) {
                if (first < deliveredEnd) failures.add("the reader went backwards");
                if (first + count > writtenAfter) failures.add("a frame was delivered before it was written");
                deliveredEnd = first + count;
                deliveredFrames += static_cast<long>(count);
            }
            previous = buffer;
        }
    });

    writer.join();
    reader.join();
    EXPECT_EQ(failures.count(), 0) << failures.first();
    EXPECT_GT(writes, 100);
    EXPECT_GT(reads, 100);
    EXPECT_GT(cachedReads, 10);
    EXPECT_GT(deliveredFrames, 0);
    RecordProperty("writes", std::to_string(writes));
    RecordProperty("reads", std::to_string(reads));
    RecordProperty("deliveredFrames", std::to_string(deliveredFrames));
}

TEST(LoopbackConcurrency, PropertyReadsRunBesideConfigurationChanges)
{
    PlugInHarness harness;
    const auto& api = harness.api();
    const auto driver = harness.driver();
    const auto deadline = Clock::now() + std::chrono::milliseconds(500);
    Failures failures;

    std::thread configurer([&] {
        for (long i = 0; Clock::now() < deadline; ++i) {
            api.PerformDeviceConfigurationChange(driver, kDevice, i % 2 ? 44100 : 48000, nullptr);
            harness.set(kInput, PlugInHarness::address(kAudioStreamPropertyIsActive), static_cast<UInt32>(i % 3 != 0));
            harness.set(kOutput, PlugInHarness::address(kAudioStreamPropertyIsActive), static_cast<UInt32>(i % 2));
            api.StartIO(driver, kDevice, 1);
            api.StopIO(driver, kDevice, 1);
        }
    });
    std::thread observer([&] {
        const auto rate = PlugInHarness::address(kAudioDevicePropertyNominalSampleRate);
        const auto format = PlugInHarness::address(kAudioStreamPropertyVirtualFormat);
        const auto active = PlugInHarness::address(kAudioStreamPropertyIsActive);
        const auto running = PlugInHarness::address(kAudioDevicePropertyDeviceIsRunning);
        while (Clock::now() < deadline) {
            Float64 value = 0;
            AudioStreamBasicDescription description{};
            UInt32 flag = 7, size = 0;
            api.GetPropertyData(driver, kDevice, 0, &rate, 0, nullptr, sizeof value, &size, &value);
            if (value != 44100 && value != 48000) failures.add("rate " + std::to_string(value));
            api.GetPropertyData(driver, kOutput, 0, &format, 0, nullptr, sizeof description, &size, &description);
            if (description.mSampleRate != 44100 && description.mSampleRate != 48000) failures.add("format rate");
            for (AudioObjectID stream : {kInput, kOutput}) {
                api.GetPropertyData(driver, stream, 0, &active, 0, nullptr, sizeof flag, &size, &flag);
                if (flag > 1) failures.add("IsActive " + std::to_string(flag));
            }
            api.GetPropertyData(driver, kDevice, 0, &running, 0, nullptr, sizeof flag, &size, &flag);
            if (flag > 1) failures.add("IsRunning " + std::to_string(flag));
            Float64 sampleTime;
            UInt64 hostTime, seed;
            api.GetZeroTimeStamp(driver, kDevice, 1, &sampleTime, &hostTime, &seed);
            if (sampleTime < 0 || sampleTime != 4096 * static_cast<UInt64>(sampleTime / 4096))
                failures.add("zero sample time " + std::to_string(sampleTime));
        }
    });
    configurer.join();
    observer.join();
    EXPECT_EQ(failures.count(), 0) << failures.first();
    // The host heard of the changes from the configuring thread while the observer ran.
    EXPECT_FALSE(harness.host().notifications().empty());
}

// White-box, on the driver's static core: readers of the two-slot clock never see a pair of
// parameters from two different publications.
TEST(ClockConcurrency, ReadersSeeOnlyWholePublications)
{
    using namespace tovaro::driver;
    const auto deadline = Clock::now() + std::chrono::milliseconds(500);
    Failures failures;
    std::atomic<long> publications{0};

    std::thread publisher([&] {
        while (Clock::now() < deadline) {
            ControlLock lock;
            // Each publication's anchor is its own seed, and its rate is derived from it.
            const UInt64 next = gClockSeed.load() + 1;
            publishClock(next, static_cast<Float64>(next) * 0.25 + 1.0);
            publications.fetch_add(1, std::memory_order_relaxed);
        }
    });
    std::vector<std::thread> readers;
    for (int r = 0; r < 2; ++r) {
        readers.emplace_back([&] {
            UInt64 lastSeed = 0;
            while (Clock::now() < deadline) {
                const ClockReading reading = readClock();
                if (reading.seed < lastSeed) failures.add("seed went backwards");
                lastSeed = reading.seed;
                if (reading.seed == 0) continue; // before the first publication of this test
                if (reading.anchor != reading.seed) failures.add("anchor of another publication");
                if (reading.ticksPerFrame != static_cast<Float64>(reading.anchor) * 0.25 + 1.0)
                    failures.add("rate of another publication");
            }
        });
    }
    publisher.join();
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(failures.count(), 0) << failures.first();
    EXPECT_GT(publications.load(), 100);
}
