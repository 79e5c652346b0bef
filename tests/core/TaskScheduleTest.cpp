#include "core/TaskSchedule.h"

#include <gtest/gtest.h>

using namespace tovaro;

namespace {

// Runs the entry due at `ranAt` the way a queue that woke up late would, and returns the due time
// the entry was put back at.
double runLateAt(TaskSchedule& schedule, double ranAt)
{
    auto entry = schedule.popDue(ranAt);
    EXPECT_TRUE(entry);
    if (!entry) return -1;
    runScheduledEntry(schedule, std::move(*entry), ranAt);
    return schedule.nextDue().value_or(-1);
}

} // namespace

// A queue that falls behind (a long task, a suspended machine) runs the timer once and moves on
// to the first deadline of its grid after now: no burst of missed ticks, no shift of the grid.
TEST(TaskSchedule, RepeatingEntryThatFellBehindSkipsToTheNextDeadlineOnItsGrid)
{
    const double first = 0.3, interval = 0.1;
    struct Case {
        double ranAt;
        uint64_t nextTick;
    };
    const Case cases[] = {
        {0.3, 1}, // on time
        {0.35, 1}, // late, but before the next deadline
        {0.4, 2}, // exactly on the next deadline: that one counts as missed
        {0.65, 4}, // three and a half intervals late
        {1000.3, 10001}, // far behind
    };
    for (const Case& c : cases) {
        TaskSchedule schedule;
        int runs = 0;
        Timer timer = schedule.add(first, interval, [&] { ++runs; });
        const double next = runLateAt(schedule, c.ranAt);
        EXPECT_EQ(runs, 1) << c.ranAt;
        EXPECT_EQ(next, first + static_cast<double>(c.nextTick) * interval) << c.ranAt;
        EXPECT_GT(next, c.ranAt);
        EXPECT_FALSE(schedule.popDue(c.ranAt)) << "a missed tick would run at once: " << c.ranAt;
        timer.cancel();
    }
}
