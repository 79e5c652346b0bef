/*
 * Reads the host clock and turns its timebase into ticks per second. Off the platform, it reads
 * CLOCK_MONOTONIC in nanoseconds, whose timebase is 1/1.
 */
#include "macos/driver/HostClock.h"

#if defined(__APPLE__)
#include <mach/mach_time.h>
#else
#include <time.h>
#endif

namespace tovaro::driver {

UInt64 hostTimeNow()
{
#if defined(__APPLE__)
    return mach_absolute_time();
#else
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<UInt64>(now.tv_sec) * 1000000000ull + static_cast<UInt64>(now.tv_nsec);
#endif
}

std::optional<double> ticksPerSecondFromTimebase(UInt32 numerator, UInt32 denominator)
{
    if (numerator == 0 || denominator == 0) return std::nullopt;
    // Example: a timebase of 125/3 nanoseconds per tick gives 3 × 1e9 / 125 = 24,000,000 ticks per
    // second, and 1/1 gives 1e9.
    return static_cast<double>(denominator) * 1e9 / static_cast<double>(numerator);
}

std::optional<double> hostTicksPerSecond()
{
#if defined(__APPLE__)
    mach_timebase_info_data_t timebase{};
    if (mach_timebase_info(&timebase) != KERN_SUCCESS) return std::nullopt;
    return ticksPerSecondFromTimebase(timebase.numer, timebase.denom);
#else
    return ticksPerSecondFromTimebase(1, 1);
#endif
}

} // namespace tovaro::driver
