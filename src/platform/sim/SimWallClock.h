#pragma once

#include "core/Clock.h"
#include "platform/WallClock.h"

namespace tovaro::sim {

// Calendar time of a simulated run: a fixed start, moved by hand or following a (virtual) Clock,
// so that "now" advances with ManualMainQueue::advance.
class SimWallClock final : public WallClock {
public:
    explicit SimWallClock(WallTime start)
        : start_(start)
    {
    }
    // now() = start + (clock.now() - clock.now() at construction) + any manual offset.
    SimWallClock(const Clock& follow, WallTime start)
        : start_(start)
        , follow_(&follow)
        , origin_(follow.now())
    {
    }

    WallTime now() const override;

    void set(WallTime time);
    void advance(double seconds) { offset_ += seconds; }

private:
    WallTime start_;
    const Clock* follow_ = nullptr;
    double origin_ = 0;
    double offset_ = 0;
};

} // namespace tovaro::sim
