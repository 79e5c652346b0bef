#pragma once

#include "voice/AudioRingBuffer.h"
#include "voice/PlayoutReserve.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tovaro {

// What the voice bridge's render callback plays from: the ring the main thread fills, and the
// jitter reserve that decides how much of it each callback takes. One per running playback stream.
//
// Threads: write() from the main thread; render() from the audio I/O thread alone (it owns
// the reserve and takes only the ring's spin lock, never allocates); the counters may be read
// from any thread.
class BridgePlayout {
public:
    // Throws std::bad_alloc when the ring's storage cannot be had.
    BridgePlayout(std::ptrdiff_t capacity, double sampleRate,
        const PlayoutReserve::Settings& settings = PlayoutReserve::Settings{});
    BridgePlayout(const BridgePlayout&) = delete;
    BridgePlayout& operator=(const BridgePlayout&) = delete;

    void write(std::span<const float> samples) { ring_.write(samples); }
    // Fills `frames` samples of `left` and, when given, the same into `right`: what the reserve
    // lets play, then silence.
    void render(float* left, float* right, size_t frames);
    // Forgets every unread sample (only while no callback runs).
    void clear() { ring_.clear(); }

    const AudioRingBuffer& ring() const { return ring_; }
    uint64_t insertedSilenceFrames() const { return insertedSilence_.load(std::memory_order_relaxed); }
    uint64_t underruns() const { return underruns_.load(std::memory_order_relaxed); }
    size_t reserveFrames() const { return reserveFrames_.load(std::memory_order_relaxed); }

private:
    AudioRingBuffer ring_;
    PlayoutReserve reserve_; // audio I/O thread only
    std::atomic<uint64_t> insertedSilence_{0};
    std::atomic<uint64_t> underruns_{0};
    std::atomic<size_t> reserveFrames_{0};
};

} // namespace tovaro
