#include "voice/AudioRingBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

using tovaro::AudioRingBuffer;

namespace {

// What the render thread saw: counts of notable reads and the first broken rule, if any.
struct ReaderReport {
    uint64_t reads = 0;
    uint64_t dataReads = 0; // reads that found at least one sample
    uint64_t zeroFilledReads = 0;
    uint64_t gaps = 0;
    float lastValue = 0;
    std::string firstFailure;
};

} // namespace

// The writer (this thread) writes the counting sequence 1, 2, 3, ... in blocks of varying size,
// now and then longer than the ring, keeping a varying lead over the reader; the reader (a
// render thread) pulls 512 frames at a time. Every read must be: the same on both channels; a
// run of consecutive values followed only by zeros; nothing beyond what the writer had
// announced. A jump between reads is allowed only where the overflow rule dropped the oldest
// samples: the ring was then full, so that read has no zeros, and at least a ring's worth had
// been written past the jump.
TEST(AudioRingBufferConcurrency, ReaderSeesTheWrittenSequenceInOrderExceptDroppedOldest)
{
    constexpr std::ptrdiff_t frames = 512;
    constexpr uint64_t sampleLimit = 16'000'000; // counting stays exact in float below 2^24
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);

    AudioRingBuffer ring(1024);
    const auto capacity = uint64_t(ring.capacity());
    std::atomic<uint64_t> announced{0}; // highest value the writer has started to write
    std::atomic<bool> writerDone{false};
    std::atomic<uint64_t> consumed{0}; // last value the reader has seen
    ReaderReport report;

    std::thread reader([&] {
        std::vector<float> left(frames), right(frames);
        const auto fail = [&](const std::string& what) {
            if (report.firstFailure.empty()) report.firstFailure = what + " at read " + std::to_string(report.reads);
        };
        while (true) {
            const bool finishing = writerDone.load(std::memory_order_acquire);
            ring.read(left.data(), right.data(), frames);
            const uint64_t bound = announced.load(std::memory_order_acquire);
            ++report.reads;
            if (left != right) fail("channels differ");
            const auto zero = std::find(left.begin(), left.end(), 0.0f);
            const auto available = std::ptrdiff_t(zero - left.begin());
            if (!std::all_of(zero, left.end(), [](float s) { return s == 0.0f; })) fail("sample after zero-fill");
            if (available < frames) ++report.zeroFilledReads;
            for (std::ptrdiff_t i = 1; i < available; ++i) {
                if (left[i] != left[i - 1] + 1) fail("run not consecutive");
            }
            if (available > 0) {
                ++report.dataReads;
                const float first = left[0];
                if (first <= report.lastValue) fail("went backwards");
                if (first != report.lastValue + 1) {
                    ++report.gaps;
                    if (available != frames) fail("jump without a full ring");
                    if (uint64_t(first) + capacity - 1 > bound) fail("jump without a ring's worth written");
                }
                report.lastValue = left[available - 1];
                consumed.store(uint64_t(report.lastValue), std::memory_order_release);
                if (uint64_t(report.lastValue) > bound) fail("value never written");
            }
            if (available == 0) {
                if (finishing) break;
                std::this_thread::yield(); // an empty ring: let the writer (maybe on this core) run
            }
        }
    });

    uint64_t next = 1;
    uint32_t seed = 12345;
    std::vector<float> block;
    for (uint64_t blockIndex = 0; next < sampleLimit && std::chrono::steady_clock::now() < deadline; ++blockIndex) {
        seed = seed * 1664525u + 1013904223u;
        // Keep within a varying distance of the reader: close enough for it to run dry, far
        // enough for the ring to overflow. The reader always makes progress, so this ends.
        const uint64_t lead = (seed >> 4) % 3000;
        while (
            next - 1 > consumed.load(std::memory_order_acquire) + lead && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        size_t n = 1 + (seed >> 8) % 400;
        if (blockIndex % 97 == 96) n = size_t(capacity) + 1 + (seed >> 8) % 2000; // forces the overflow rule
        block.resize(n);
        for (size_t i = 0; i < n; ++i) block[i] = float(next + i);
        announced.store(next + n - 1, std::memory_order_release);
        ring.write(block);
        next += n;
    }
    writerDone.store(true, std::memory_order_release);
    reader.join();

    EXPECT_EQ(report.firstFailure, "");
    EXPECT_EQ(uint64_t(report.lastValue), next - 1) << "the last samples written are never dropped";
    EXPECT_GT(report.gaps, 0u);
    EXPECT_GT(report.zeroFilledReads, 0u);
    RecordProperty("samples", std::to_string(next - 1));
    RecordProperty("reads", std::to_string(report.reads));
    RecordProperty("dataReads", std::to_string(report.dataReads));
    RecordProperty("gaps", std::to_string(report.gaps));
    RecordProperty("zeroFilledReads", std::to_string(report.zeroFilledReads));
}
