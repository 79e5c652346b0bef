/*
 * Each callback asks the reserve how to shape the buffer from the ring's current fill. It lays out
 * leading silence, ring samples and trailing silence, then publishes the reserve's counters
 * through relaxed atomics.
 */
#include "voice/BridgePlayout.h"

#include <algorithm>

namespace tovaro {

BridgePlayout::BridgePlayout(std::ptrdiff_t capacity, double sampleRate, const PlayoutReserve::Settings& settings)
    : ring_(capacity)
    , reserve_(sampleRate, settings)
    , reserveFrames_(reserve_.reserveFrames())
{
}

void BridgePlayout::render(float* left, float* right, size_t frames)
{
    if (!left || frames == 0) return;
    // Only this thread reads the ring, so what count() saw is there to read.
    const auto available = size_t(std::max<std::ptrdiff_t>(0, ring_.count()));
    // Example: 512 frames requested and a portion of lead 200, frames 312 give 200 zeros, then 312
    // ring samples and no tail. portion.frames never exceeds available, so read() finds every
    // frame it is asked for.
    const auto portion = reserve_.take(available, frames);
    const size_t end = portion.lead + portion.frames;
    std::fill(left, left + portion.lead, 0.0f);
    if (right) std::fill(right, right + portion.lead, 0.0f);
    ring_.read(left + portion.lead, right ? right + portion.lead : nullptr, std::ptrdiff_t(portion.frames));
    std::fill(left + end, left + frames, 0.0f);
    if (right) std::fill(right + end, right + frames, 0.0f);
    insertedSilence_.store(reserve_.insertedSilenceFrames(), std::memory_order_relaxed);
    underruns_.store(reserve_.underruns(), std::memory_order_relaxed);
    reserveFrames_.store(reserve_.reserveFrames(), std::memory_order_relaxed);
}

} // namespace tovaro
