/*
 * Implements the ring as a head index plus an unread count over a fixed float array, so the write
 * position is computed rather than stored. write() and read() each split their copy into at most
 * two runs: one up to the array's end and one from its start.
 */
#include "voice/AudioRingBuffer.h"

#include <algorithm>
#include <mutex>

namespace tovaro {

AudioRingBuffer::AudioRingBuffer(std::ptrdiff_t capacity)
    : capacity_(std::max(capacity, minimumCapacity))
    , samples_(new float[size_t(capacity_)]())
{
}

void AudioRingBuffer::write(std::span<const float> samples)
{
    const auto n = std::ptrdiff_t(samples.size());
    if (n == 0) return;
    std::lock_guard guard(lock_);
    // An oversized block replaces the whole ring: only its newest capacity_ samples fit, and they
    // are laid out from index 0.
    if (n >= capacity_) {
        std::copy(samples.end() - capacity_, samples.end(), samples_.get());
        head_ = 0;
        count_ = capacity_;
        return;
    }
    const std::ptrdiff_t tail = (head_ + count_) % capacity_;
    const std::ptrdiff_t firstPart = std::min(capacity_ - tail, n);
    std::copy(samples.begin(), samples.begin() + firstPart, samples_.get() + tail);
    std::copy(samples.begin() + firstPart, samples.end(), samples_.get());
    const std::ptrdiff_t total = count_ + n;
    // On overflow the head moves past the overwritten samples. Example: capacity 1024, head 0,
    // count 1000, n 100. The tail is 1000, so 24 samples go there and 76 go to indices 0 to 75.
    // Total is 1100, head becomes 76, and count stays 1024.
    if (total > capacity_) head_ = (head_ + total - capacity_) % capacity_;
    count_ = std::min(total, capacity_);
}

void AudioRingBuffer::read(float* left, float* right, std::ptrdiff_t frames)
{
    if (frames <= 0) return;
    std::ptrdiff_t n = 0;
    {
        std::lock_guard guard(lock_);
        n = std::min(frames, count_);
        const std::ptrdiff_t firstPart = std::min(capacity_ - head_, n);
        const float* start = samples_.get() + head_;
        std::copy(start, start + firstPart, left);
        std::copy(samples_.get(), samples_.get() + (n - firstPart), left + firstPart);
        count_ -= n;
        head_ = (head_ + n) % capacity_;
    }
    // The right channel is a copy of the left, made outside the lock like the zero-fill.
    if (right) std::copy(left, left + n, right);
    if (n < frames) {
        std::fill(left + n, left + frames, 0.0f);
        if (right) std::fill(right + n, right + frames, 0.0f);
    }
}

void AudioRingBuffer::clear()
{
    std::lock_guard guard(lock_);
    head_ = 0;
    count_ = 0;
}

std::ptrdiff_t AudioRingBuffer::count() const
{
    std::lock_guard guard(lock_);
    return count_;
}

} // namespace tovaro
