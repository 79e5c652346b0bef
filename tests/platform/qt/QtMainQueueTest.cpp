/*
 * Checks QtMainQueue on the test's own thread. It covers the order and lateness of timers against
 * queue.now(), a self-cancelling repeating timer, and a self-reposting task that must not starve
 * Qt's own events. It also checks isCurrent, the clock, and that destroying the queue drops its
 * pending work. Each test drives the loop with runEventsUntil, capped at 10 seconds.
 */
#include "platform/qt/QtMainQueue.h"

#include "support/qt/EventLoopWait.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

using tovaro::QtMainQueue;
using tovaro::testing::runEventsUntil;

TEST(QtMainQueue, TimersRunInDueOrderAndNeverEarly)
{
    QtMainQueue queue;
    std::vector<std::string> order;
    std::vector<double> lateness;
    const double start = queue.now();
    // Schedules a named timer and records how far past its due time (start + seconds) it ran; e.g.
    // at(0.02) running at start + 0.021 records 0.001.
    auto at = [&](double seconds, std::string name) {
        queue
            .after(seconds,
                [&, seconds, name] {
                    lateness.push_back(queue.now() - (start + seconds));
                    order.push_back(name);
                })
            .detach();
    };
    // Scheduled out of due order (c, a, b), so the check proves sorting by due time.
    at(0.06, "c");
    at(0.02, "a");
    at(0.04, "b");
    // Has no delay, so it runs ahead of every timer.
    queue.post([&] { order.push_back("posted"); });
    EXPECT_TRUE(runEventsUntil([&] { return order.size() == 4; }, 10));
    EXPECT_EQ(order, (std::vector<std::string>{"posted", "a", "b", "c"}));
    for (double late : lateness) EXPECT_GE(late, 0.0);
}

TEST(QtMainQueue, TasksDueTogetherRunInTheOrderTheyWereScheduled)
{
    QtMainQueue queue;
    std::vector<int> order;
    for (int i = 0; i < 5; ++i) queue.post([&order, i] { order.push_back(i); });
    EXPECT_TRUE(runEventsUntil([&] { return order.size() == 5; }, 10));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(QtMainQueue, RepeatingTimerRunsUntilItCancelsItself)
{
    QtMainQueue queue;
    int ticks = 0;
    tovaro::Timer timer;
    // First tick at once, then every 5 ms; timer is assigned before the loop runs, so the callback
    // cancels the live handle on the third tick.
    timer = queue.every(0.0, 0.005, [&] {
        if (++ticks == 3) timer.cancel();
    });
    bool settled = false;
    // Long enough after the third tick for a fourth to have come, had the cancel not held.
    EXPECT_TRUE(runEventsUntil([&] { return ticks == 3; }, 10));
    queue.after(0.05, [&] { settled = true; }).detach();
    EXPECT_TRUE(runEventsUntil([&] { return settled; }, 10));
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(timer.isCancelled());
}

TEST(QtMainQueue, ATaskThatKeepsRepostingItselfLeavesTheLoopItsOwnEvents)
{
    QtMainQueue queue;
    bool qtTimerFired = false;
    int reposts = 0;
    // A std::function so the lambda can post itself; it keeps reposting until the Qt timer fires,
    // which only happens if the queue lets Qt events in between its own tasks.
    std::function<void()> again = [&] {
        ++reposts;
        if (!qtTimerFired) queue.post(again);
    };
    queue.post(again);
    QTimer::singleShot(0, [&] { qtTimerFired = true; });
    EXPECT_TRUE(runEventsUntil([&] { return qtTimerFired; }, 10));
    EXPECT_GT(reposts, 0);
}

TEST(QtMainQueue, IsCurrentOnlyOnTheLoopThreadAndTheClockIsMonotonic)
{
    QtMainQueue queue;
    EXPECT_TRUE(queue.isCurrent());
    bool elsewhere = true;
    std::thread other([&] { elsewhere = queue.isCurrent(); });
    other.join();
    EXPECT_FALSE(elsewhere);
    double first = queue.now();
    EXPECT_GE(queue.now(), first);
    // clock() hands back the same object on every call.
    EXPECT_EQ(&queue.clock(), &queue.clock());
}

TEST(QtMainQueue, DestroyingTheQueueDropsItsPendingTasks)
{
    bool ran = false;
    {
        QtMainQueue queue;
        queue.post([&] { ran = true; });
        // Both the posted task and the 10 ms timer are still pending when the queue leaves this
        // scope.
        queue.after(0.01, [&] { ran = true; }).detach();
    }
    bool settled = false;
    // 30 ms is past the 10 ms timer's due time, so a surviving task would have run by then.
    QTimer::singleShot(30, [&] { settled = true; });
    EXPECT_TRUE(runEventsUntil([&] { return settled; }, 10));
    EXPECT_FALSE(ran);
}
