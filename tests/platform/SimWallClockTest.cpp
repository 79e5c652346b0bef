/*
 * Checks that the simulated wall clock adds the virtual time elapsed since it was made to its
 * start time, that advance adds a fixed offset and that set starts it over.
 */
#include "platform/sim/SimWallClock.h"

#include <gtest/gtest.h>

using namespace tovaro;
using namespace std::chrono;

TEST(SimWallClock, FollowsVirtualTimeFromItsStart)
{
    // The clock already reads 100 s; only time after the wall clock is made counts, so 1.5 s later
    // it reads start plus 1500 ms.
    ManualClock clock(100);
    WallTime start = sys_days{year{2025} / 1 / 31} + hours{8} + minutes{15};
    sim::SimWallClock wall(clock, start);
    EXPECT_EQ(wall.now(), start);
    clock.advance(1.5);
    EXPECT_EQ(wall.now(), start + milliseconds{1500});
    wall.advance(10);
    EXPECT_EQ(wall.now(), start + milliseconds{11500});
    wall.set(start);
    EXPECT_EQ(wall.now(), start);
}

TEST(SimWallClock, StandsStillWithoutAClock)
{
    WallTime start = sys_days{year{2024} / 12 / 31};
    // Without a clock, only advance and set move it.
    sim::SimWallClock wall(start);
    EXPECT_EQ(wall.now(), start);
    wall.advance(60);
    EXPECT_EQ(wall.now(), start + minutes{1});
}
