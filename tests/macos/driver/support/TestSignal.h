#pragma once

#include "macos/driver/PlatformAudio.h"

#include <vector>

namespace tovaro::test {

// A stereo test signal whose frames name their own position: frame p is (p + 1, −(p + 1)),
// exact in 32-bit float below 2^24. Silence is (0, 0).
inline std::vector<Float32> signal(UInt64 first, UInt64 count)
{
    std::vector<Float32> samples(count * 2);
    for (UInt64 i = 0; i < count; ++i) {
        samples[2 * i] = static_cast<Float32>(first + i + 1);
        samples[2 * i + 1] = -static_cast<Float32>(first + i + 1);
    }
    return samples;
}

inline constexpr long kSilence = -1;
inline constexpr long kGarbage = -2; // neither a signal frame nor silence

// The position of every frame of an interleaved buffer, kSilence or kGarbage.
inline std::vector<long> positions(const std::vector<Float32>& samples)
{
    std::vector<long> result(samples.size() / 2);
    for (size_t i = 0; i < result.size(); ++i) {
        const Float32 left = samples[2 * i];
        const Float32 right = samples[2 * i + 1];
        if (left == 0 && right == 0)
            result[i] = kSilence;
        else if (left >= 1 && right == -left && left == static_cast<Float32>(static_cast<long>(left)))
            result[i] = static_cast<long>(left) - 1;
        else
            result[i] = kGarbage;
    }
    return result;
}

// `count` consecutive positions from `first`, then `silent` silent frames.
inline std::vector<long> run(long first, long count, long silent = 0)
{
    std::vector<long> result;
    for (long i = 0; i < count; ++i) result.push_back(first + i);
    result.insert(result.end(), static_cast<size_t>(silent), kSilence);
    return result;
}

inline std::vector<long> silence(long count)
{
    return run(0, 0, count);
}

} // namespace tovaro::test
