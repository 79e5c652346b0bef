/*
 * Tests `ManualMainQueue`, whose clock moves only when `advance` or `advanceTo` is called.
 * Advancing runs every task due up to the new time in due order, ties in scheduling order, then
 * leaves the clock at the target time. The tests also cover cancellation, repeating timers, tasks
 * scheduled during an advance, and long runs of ticks.
 */
#include "core/ManualMainQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tovaro::ManualMainQueue;
using tovaro::Timer;

TEST(ManualMainQueue, RunsTasksAtTheirDueTimesInOrder)
{
    ManualMainQueue queue;
    std::vector<std::string> log;
    // `detach()` keeps the task scheduled but drops the handle, so the task can no longer be
    // cancelled.
    queue.after(0.5, [&] { log.push_back("b@" + std::to_string(queue.now())); }).detach();
    queue.after(0.2, [&] { log.push_back("a@" + std::to_string(queue.now())); }).detach();
    queue.post([&] { log.push_back("posted"); });
    // The posted task runs first because it is due at once. The task at 0.2 follows; the one at
    // 0.5 waits, and the clock stops at 0.3, not at the last task's time.
    queue.advance(0.3);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "posted");
    EXPECT_EQ(log[1], "a@0.200000");
    EXPECT_DOUBLE_EQ(queue.now(), 0.3);
    queue.advance(1);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[2], "b@0.500000");
}

TEST(ManualMainQueue, SameDueTimeKeepsSchedulingOrder)
{
    ManualMainQueue queue;
    std::string order;
    for (char c : std::string("abcde")) queue.after(1, [&order, c] { order += c; }).detach();
    queue.advance(1);
    EXPECT_EQ(order, "abcde");
}

TEST(ManualMainQueue, CancelledTimerNeverRuns)
{
    ManualMainQueue queue;
    int runs = 0;
    Timer t = queue.after(1, [&] { ++runs; });
    EXPECT_TRUE(t.isPending());
    t.cancel();
    EXPECT_FALSE(t.isPending());
    queue.advance(2);
    EXPECT_EQ(runs, 0);
}

TEST(ManualMainQueue, TaskCancellingALaterDueTaskOfTheSameInstantStopsIt)
{
    ManualMainQueue queue;
    int second = 0;
    Timer later;
    // Both tasks are due at 1. The first cancels the second, and because cancellation is checked
    // when a task's turn comes, the second never runs.
    queue.after(1, [&] { later.cancel(); }).detach();
    later = queue.after(1, [&] { ++second; });
    queue.advance(1);
    EXPECT_EQ(second, 0);
}

TEST(ManualMainQueue, RepeatingTimerTicksAtItsIntervalUntilCancelled)
{
    ManualMainQueue queue;
    std::vector<double> ticks;
    // `every(first, interval, ...)` ticks first at 0.5 and then every 0.25, so `advance(1.0)` sees
    // ticks at 0.5, 0.75 and 1.0. A tick due exactly at the target time runs.
    Timer t = queue.every(0.5, 0.25, [&] { ticks.push_back(queue.now()); });
    queue.advance(1.0);
    EXPECT_EQ(ticks, (std::vector<double>{0.5, 0.75, 1.0}));
    t.cancel();
    queue.advance(5);
    EXPECT_EQ(ticks.size(), 3u);
}

TEST(ManualMainQueue, RepeatingTimerMayCancelItselfFromItsTask)
{
    ManualMainQueue queue;
    int runs = 0;
    Timer t;
    // `t` is assigned before any tick, since tasks run only inside `advance`, so the task can
    // cancel its own timer on the third run.
    t = queue.every(0.1, 0.1, [&] {
        if (++runs == 3) t.cancel();
    });
    queue.advance(10);
    EXPECT_EQ(runs, 3);
}

TEST(ManualMainQueue, TasksScheduledWhileAdvancingRunWhenDue)
{
    ManualMainQueue queue;
    std::vector<double> times;
    queue.after(1, [&] {
        times.push_back(queue.now());
        // A task scheduled at 1.0 for 1.5 still falls within the same `advance(2)` and runs there.
        queue.after(0.5, [&] { times.push_back(queue.now()); }).detach();
    }).detach();
    queue.advance(2);
    EXPECT_EQ(times, (std::vector<double>{1.0, 1.5}));
    EXPECT_DOUBLE_EQ(queue.now(), 2.0);
}

TEST(ManualMainQueue, ThreeHundredSecondsOfSixtyHertzTicksRunInVirtualTime)
{
    ManualMainQueue queue;
    int ticks = 0;
    queue.every(1.0 / 60, 1.0 / 60, [&] { ++ticks; }).detach();
    queue.advance(300);
    // 300 s × 60 Hz = 18000 ticks. The tolerance of 1 allows for a last deadline that floating
    // point puts just past 300.
    EXPECT_NEAR(ticks, 18000, 1);
}

// Each deadline is computed from the first one, so rounding does not pile up tick after tick:
// the 100 000th tick of a 60 Hz timer falls exactly where the grid puts it.
TEST(ManualMainQueue, RepeatingTimerStaysOnItsGridForAHundredThousandTicks)
{
    ManualMainQueue queue;
    const double interval = 1.0 / 60;
    uint64_t ticks = 0;
    uint64_t offGrid = 0;
    double last = 0;
    Timer timer = queue.every(interval, interval, [&] {
        last = queue.now();
        // Exact equality is required: tick n must fall at `interval + n * interval`, computed
        // fresh from the first deadline each time.
        if (last != interval + static_cast<double>(ticks) * interval) ++offGrid;
        ++ticks;
    });
    // `advanceTo` takes an absolute time, here the deadline of tick 100000.
    queue.advanceTo(interval + 99999.0 * interval);
    EXPECT_EQ(ticks, 100000u);
    EXPECT_EQ(offGrid, 0u);
    EXPECT_EQ(last, interval + 99999.0 * interval);
    EXPECT_NEAR(last, 100000.0 / 60, 1e-9);
    timer.cancel();
}

TEST(ManualMainQueue, ADetachedTimerStillRunsAndItsHandleIsEmpty)
{
    ManualMainQueue queue;
    int runs = 0;
    Timer t = queue.after(1, [&] { ++runs; });
    t.detach();
    EXPECT_FALSE(t);
    EXPECT_FALSE(t.isPending());
    // Cancelling through a detached, empty handle leaves the task scheduled, so it still runs
    // once.
    t.cancel(); // an empty handle cancels nothing
    queue.advance(1);
    EXPECT_EQ(runs, 1);
}
