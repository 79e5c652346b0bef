#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace tovaro::ima {

// The standard IMA/DVI ADPCM tables.
inline constexpr std::array<int16_t, 89> stepTable{7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37,
    41, 45, 50, 55, 60, 66, 73, 80, 88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408,
    449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024,
    3327, 3660, 4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818,
    18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Step index change for the three magnitude bits of a code.
inline constexpr std::array<int8_t, 8> indexTable{-1, -1, -1, -1, 2, 4, 6, 8};

inline constexpr int maxStepIndex = 88;

// One decoding step: applies the 4-bit `code` to the predictor and step index, both kept in
// range, and returns the new predictor. The difference is built from shifted steps (not as
// (2n+1)·step/8), which is what IMA coders exchange bit-exactly.
inline int decodeNibble(int& predictor, int& stepIndex, unsigned code)
{
    const int step = stepTable[stepIndex];
    int diff = step >> 3;
    if (code & 4) diff += step;
    if (code & 2) diff += step >> 1;
    if (code & 1) diff += step >> 2;
    if (code & 8) diff = -diff;
    predictor = std::clamp(predictor + diff, -32768, 32767);
    stepIndex = std::clamp(stepIndex + indexTable[code & 7], 0, maxStepIndex);
    return predictor;
}

} // namespace tovaro::ima
