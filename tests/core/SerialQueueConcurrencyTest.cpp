/*
 * Tests `SerialQueue` from several threads at once. The queue must run all 4000 tasks one at a
 * time, keep each producer's submission order, and run whatever is still queued when it is
 * destroyed.
 */
#include "core/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using tovaro::SerialQueue;

TEST(SerialQueue, RunsTasksOneAtATimeInOrderFromManyThreads)
{
    std::vector<int> seen; // touched only on the queue
    {
        SerialQueue queue("test.serial");
        std::vector<std::thread> producers;
        for (int p = 0; p < 4; ++p) {
            producers.emplace_back([&, p] {
                for (int i = 0; i < 1000; ++i) queue.async([&seen, p, i] { seen.push_back(p * 1000 + i); });
            });
        }
        for (auto& t : producers) t.join();
        int size = 0;
        // `sync` waits until the queue has reached this task, so every earlier `async` task from
        // the joined producers has already run.
        queue.sync([&] { size = static_cast<int>(seen.size()); });
        EXPECT_EQ(size, 4000);
    }
    // Per producer, order is kept.
    std::vector<int> last(4, -1);
    // Each value encodes producer × 1000 + index, so the index must rise within each producer.
    for (int v : seen) {
        int p = v / 1000, i = v % 1000;
        EXPECT_GT(i, last[p]);
        last[p] = i;
    }
}

TEST(SerialQueue, DestructorRunsQueuedTasks)
{
    std::atomic<int> runs{0};
    {
        SerialQueue queue("test.drain");
        // The queue is destroyed right after queuing, and the count shows its destructor ran all
        // 100 pending tasks first.
        for (int i = 0; i < 100; ++i) queue.async([&] { ++runs; });
    }
    EXPECT_EQ(runs.load(), 100);
}
