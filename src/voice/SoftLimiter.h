#pragma once

#include <cmath>

namespace tovaro {

// Keeps amplified speech inside full scale without the hard edges of clipping: a sample below the
// knee passes unchanged; above it the excess is bent by tanh into the room left below the ceiling,
// so the curve stays smooth at the knee (slope 1) and approaches the ceiling, a little under full
// scale, without passing it.
struct SoftLimiter {
    static constexpr float knee = 0.75f;
    static constexpr float ceiling = 0.98f;

    static float apply(float sample)
    {
        const float magnitude = std::fabs(sample);
        if (magnitude <= knee) return sample;
        constexpr float room = ceiling - knee;
        const float limited = knee + room * std::tanh((magnitude - knee) / room);
        return std::copysign(limited, sample);
    }
};

} // namespace tovaro
