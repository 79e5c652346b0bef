/*
 * Computes now as the start plus the followed clock's seconds since the origin plus the manual
 * offset; set() rebases all three so the new time is exact.
 */
#include "platform/sim/SimWallClock.h"

namespace tovaro::sim {

namespace {
WallTime plusSeconds(WallTime base, double seconds)
{
    return base + std::chrono::duration_cast<WallTime::duration>(std::chrono::duration<double>(seconds));
}
} // namespace

WallTime SimWallClock::now() const
{
    double elapsed = follow_ ? follow_->now() - origin_ : 0;
    return plusSeconds(start_, elapsed + offset_);
}

void SimWallClock::set(WallTime time)
{
    start_ = time;
    offset_ = 0;
    if (follow_) origin_ = follow_->now();
}

} // namespace tovaro::sim
