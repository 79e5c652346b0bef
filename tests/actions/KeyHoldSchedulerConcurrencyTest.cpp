#include "actions/KeyHoldScheduler.h"

#include "core/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using tovaro::KeyHoldScheduler;
using tovaro::RunLoop;

// Timers fire on a real run loop on this thread while another thread arms and cancels them.
TEST(KeyHoldSchedulerConcurrency, ArmingAndCancellingFromAnotherThreadWhileTimersFire)
{
    RunLoop loop;
    KeyHoldScheduler scheduler(loop);
    std::mutex mutex;
    std::condition_variable fired;
    int runs = 0;
    std::atomic<int> afterFinalCancel{0};
    std::atomic<bool> cancelledForGood{false};
    auto handler = [&] {
        if (cancelledForGood.load()) ++afterFinalCancel;
        std::lock_guard lock(mutex);
        ++runs;
        fired.notify_all();
    };
    bool sawRuns = false;
    std::thread worker([&] {
        for (int i = 0; i < 300; ++i) {
            scheduler.scheduleLongPress(0, handler);
            scheduler.scheduleRepeat(0, 0.001, handler);
            scheduler.scheduleSafetyTimeout(i % 2 ? 0 : 60, handler);
            if (i % 3 == 0) scheduler.cancelAll();
        }
        scheduler.scheduleRepeat(0, 0.001, handler);
        {
            std::unique_lock lock(mutex);
            sawRuns = fired.wait_for(lock, std::chrono::seconds(60), [&] { return runs >= 20; });
        }
        loop.post([&] {
            scheduler.cancelAll();
            cancelledForGood.store(true);
            // Anything still queued runs before the quit below and must find its token gone.
            loop.post([&] { loop.quit(); });
        });
    });
    loop.run();
    worker.join();
    EXPECT_TRUE(sawRuns);
    EXPECT_EQ(afterFinalCancel.load(), 0);
}
