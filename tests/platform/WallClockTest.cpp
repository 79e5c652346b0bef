/*
 * Checks that iso8601Text prints a WallTime as UTC in whole seconds and that SystemWallClock::now
 * reads the current system time.
 */
#include "platform/WallClock.h"

#include <gtest/gtest.h>

using namespace tovaro;
using namespace std::chrono;

TEST(WallClock, Iso8601TextIsUtcInWholeSeconds)
{
    struct Row {
        WallTime time;
        const char* text;
    };
    const WallTime morning = sys_days{year{2025} / 1 / 31} + hours{8} + minutes{15};
    // Sub-second parts are dropped, and 500 ms before the epoch prints 23:59:59 of the day before,
    // so the text rounds down rather than toward zero.
    for (auto row : {Row{WallTime{}, "1970-01-01T00:00:00Z"}, Row{morning, "2025-01-31T08:15:00Z"},
             Row{morning + milliseconds{999}, "2025-01-31T08:15:00Z"},
             Row{sys_days{year{2024} / 2 / 29} + hours{23} + minutes{59} + seconds{59}, "2024-02-29T23:59:59Z"},
             Row{WallTime{} - milliseconds{500}, "1969-12-31T23:59:59Z"}}) {
        EXPECT_EQ(iso8601Text(row.time), row.text);
    }
}

TEST(WallClock, SystemClockReadsTheCurrentTime)
{
    SystemWallClock clock;
    auto before = system_clock::now();
    auto read = clock.now();
    EXPECT_GE(read, before);
    EXPECT_LE(read - before, minutes{1});
}
