#pragma once

#include "voice/SpinLock.h"

#include <cstddef>
#include <memory>
#include <span>

namespace tovaro {

// A fixed-size mono FIFO of float samples between the main thread (writer) and the audio I/O
// thread (reader). When full, a write overwrites the oldest unread samples; a read that finds
// too few samples plays zeros for the rest.
//
// Thread safety: every member may be called from any thread. The whole state sits behind one
// SpinLock that is held only for the copy in write() and read(); nothing here allocates after
// construction, so the render callback can call read() and clear().
class AudioRingBuffer {
public:
    static constexpr std::ptrdiff_t minimumCapacity = 1024;

    // Holds max(capacity, minimumCapacity) samples, all zero. Throws std::bad_alloc when the
    // storage cannot be had.
    explicit AudioRingBuffer(std::ptrdiff_t capacity);
    AudioRingBuffer(const AudioRingBuffer&) = delete;
    AudioRingBuffer& operator=(const AudioRingBuffer&) = delete;

    // Appends the samples; a block at least as long as the ring keeps only its last capacity()
    // samples, and the oldest unread samples give way to new ones.
    void write(std::span<const float> samples);
    // Moves up to `frames` samples into `left` and, when given, the same samples into `right`
    // (each must hold `frames` floats); frames beyond what was available become 0. Does nothing
    // for frames <= 0.
    void read(float* left, float* right, std::ptrdiff_t frames);
    // Forgets every unread sample.
    void clear();

    std::ptrdiff_t capacity() const { return capacity_; }
    // Number of unread samples.
    std::ptrdiff_t count() const;

private:
    const std::ptrdiff_t capacity_;
    const std::unique_ptr<float[]> samples_;
    mutable SpinLock lock_;
    std::ptrdiff_t head_ = 0; // guarded by lock_: index of the oldest unread sample
    std::ptrdiff_t count_ = 0; // guarded by lock_: number of unread samples, 0...capacity_
};

} // namespace tovaro
