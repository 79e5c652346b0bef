/*
 * Checks QtMainQueue from several threads. Producer threads post tasks, and timers are scheduled
 * and cancelled off the loop thread, while the test's thread runs the Qt event loop through
 * runEventsUntil. Results go into plain variables that only loop-thread tasks write, and they are
 * read after the wait and the joins.
 */
#include "platform/qt/QtMainQueue.h"

#include "support/qt/EventLoopWait.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using tovaro::QtMainQueue;
using tovaro::testing::runEventsUntil;

TEST(QtMainQueue, RunsTasksPostedFromOtherThreadsOnTheLoopThreadInOrderPerThread)
{
    QtMainQueue queue;
    constexpr int perThread = 200;
    // One list per producer: order is only promised within one producer, so each list is checked
    // on its own and the two are never merged.
    std::vector<int> seen[2]; // loop thread only
    bool allOnLoopThread = true; // loop thread only
    std::vector<std::thread> producers;
    for (int producer = 0; producer < 2; ++producer) {
        // producer is copied because the loop variable moves on before the thread runs; everything
        // else is by reference and outlives the threads, which are joined below.
        producers.emplace_back([&, producer] {
            for (int i = 0; i < perThread; ++i) {
                // i and producer are copied because the task runs later on the loop thread, long
                // after this iteration.
                queue.post([&, producer, i] {
                    allOnLoopThread = allOnLoopThread && queue.isCurrent();
                    seen[producer].push_back(i);
                });
            }
        });
    }
    // Runs the loop until all 400 tasks (2 × 200) have run, or for at most 10 seconds.
    EXPECT_TRUE(runEventsUntil([&] { return seen[0].size() + seen[1].size() == 2 * perThread; }, 10));
    for (auto& thread : producers) thread.join();
    EXPECT_TRUE(allOnLoopThread);
    for (const auto& order : seen) {
        ASSERT_EQ(order.size(), static_cast<size_t>(perThread));
        // Each list must read 0 to 199 in order, so no task from one producer was dropped, doubled
        // or reordered.
        for (int i = 0; i < perThread; ++i) EXPECT_EQ(order[i], i);
    }
}

TEST(QtMainQueue, TimersScheduledFromAnotherThreadFireOnTheLoopThread)
{
    QtMainQueue queue;
    bool fired = false; // loop thread only
    bool onLoopThread = false;
    tovaro::Timer timer;
    std::thread scheduler([&] {
        // The Timer is written on the scheduler thread; the join below orders that write before
        // the test reads it.
        timer = queue.after(0.02, [&] {
            onLoopThread = queue.isCurrent();
            fired = true;
        });
    });
    scheduler.join();
    EXPECT_TRUE(runEventsUntil([&] { return fired; }, 10));
    EXPECT_TRUE(onLoopThread);
    EXPECT_FALSE(timer.isPending());
}

TEST(QtMainQueue, ATimerCancelledFromAnotherThreadNeverRuns)
{
    QtMainQueue queue;
    bool cancelledRan = false;
    bool laterRan = false;
    auto doomed = queue.after(0.05, [&] { cancelledRan = true; });
    // The loop is not running until after this join, so the cancel lands before the 50 ms timer
    // could fire.
    std::thread canceller([&] { doomed.cancel(); });
    canceller.join();
    // Due after the cancelled one, so by the time it runs the cancelled timer would have had its
    // turn.
    queue.after(0.1, [&] { laterRan = true; }).detach();
    EXPECT_TRUE(runEventsUntil([&] { return laterRan; }, 10));
    EXPECT_FALSE(cancelledRan);
}
