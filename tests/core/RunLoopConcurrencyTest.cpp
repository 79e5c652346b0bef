/*
 * Runs a `RunLoop` on the test thread while another thread posts 100 increments and then a quit
 * task. The test expects `run()` to return only after all 100 increments. `runUntil` must return
 * true when its condition becomes true before the time limit.
 */
#include "core/RunLoop.h"

#include <gtest/gtest.h>

#include <thread>

using tovaro::RunLoop;

TEST(RunLoop, RunsTasksPostedFromOtherThreadsAndQuits)
{
    RunLoop loop;
    int received = 0; // main-loop only
    std::thread producer([&] {
        for (int i = 0; i < 100; ++i) loop.post([&] { ++received; });
        loop.post([&] { loop.quit(); });
    });
    loop.run();
    producer.join();
    EXPECT_EQ(received, 100);
}

TEST(RunLoop, RunUntilStopsWhenTheConditionHolds)
{
    RunLoop loop;
    bool done = false;
    loop.after(0.01, [&] { done = true; }).detach();
    // The 0.01 s timer sets `done` well before the 5 s limit, so `runUntil` returns true.
    EXPECT_TRUE(loop.runUntil([&] { return done; }, 5.0));
}
