#pragma once

// An IMA ADPCM decoder written from the IMA/DVI recommended practice, independent of the
// project's codec sources, so tests can check the project's encoder and decoder against it.

#include <cstdint>
#include <span>
#include <vector>

namespace tovaro::test {

class IMAReferenceDecoder {
public:
    IMAReferenceDecoder(int predictor = 0, int index = 0)
        : value_(predictor)
        , index_(index)
    {
    }

    int16_t decode(unsigned code)
    {
        static constexpr int steps[89] = {7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45,
            50, 55, 60, 66, 73, 80, 88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408,
            449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499,
            2749, 3024, 3327, 3660, 4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635,
            13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
        const int step = steps[index_];
        // Difference = (magnitude + 1/2) * step / 4, computed bit by bit as the standard does.
        int difference = step >> 3;
        for (int bit = 2; bit >= 0; --bit) {
            if (code & (1u << bit)) difference += step >> (2 - bit);
        }
        value_ += (code & 8) ? -difference : difference;
        if (value_ > 32767) value_ = 32767;
        if (value_ < -32768) value_ = -32768;
        const unsigned magnitude = code & 7;
        index_ += magnitude < 4 ? -1 : 2 * static_cast<int>(magnitude) - 6;
        if (index_ < 0) index_ = 0;
        if (index_ > 88) index_ = 88;
        return static_cast<int16_t>(value_);
    }

    std::vector<int16_t> decodeBytes(std::span<const uint8_t> bytes, bool highNibbleFirst)
    {
        std::vector<int16_t> out;
        for (uint8_t b : bytes) {
            const unsigned hi = b >> 4, lo = b & 15;
            out.push_back(decode(highNibbleFirst ? hi : lo));
            out.push_back(decode(highNibbleFirst ? lo : hi));
        }
        return out;
    }

    int predictor() const { return value_; }
    int index() const { return index_; }

private:
    int value_;
    int index_;
};

} // namespace tovaro::test
