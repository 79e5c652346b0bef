#pragma once

#include "macos/driver/PlatformAudio.h"

#include <optional>

namespace tovaro::driver {

// The host clock the audio server measures time with: mach_absolute_time on the platform,
// CLOCK_MONOTONIC in nanoseconds elsewhere. Reading it is no system call on either.
UInt64 hostTimeNow();

// Host ticks per second from the clock's timebase (numerator / denominator nanoseconds per
// tick); nothing when the timebase cannot be read or is degenerate.
std::optional<double> hostTicksPerSecond();

// denominator × 1e9 / numerator, or nothing for a zero numerator or denominator.
std::optional<double> ticksPerSecondFromTimebase(UInt32 numerator, UInt32 denominator);

} // namespace tovaro::driver
