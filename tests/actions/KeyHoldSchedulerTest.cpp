/*
 * Tests KeyHoldScheduler's three timer slots: long press, repeat and safety timeout. They run
 * against a ManualMainQueue whose clock moves only when a test calls advance or runPending, so
 * every firing time can be checked exactly. The token tests run twice, once on the manual queue
 * itself and once through an UncancellableQueue wrapped around it, so cancelling and re-arming
 * must also stop tasks that stay queued. The plain tests cover out-of-range delays and intervals,
 * handlers that arm or cancel from inside, and re-arming a slot that has already fired.
 */
#include "actions/KeyHoldScheduler.h"

#include "core/ManualMainQueue.h"
#include "support/UncancellableQueue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using tovaro::KeyHoldScheduler;
using tovaro::MainQueue;
using tovaro::ManualMainQueue;
using tovaro::Timer;
using tovaro::test::UncancellableQueue;

namespace {

// Every token rule must hold whether or not the queue can take a queued task back.
class KeyHoldSchedulerTokens : public testing::TestWithParam<bool> {
protected:
    // The parameter only chooses which MainQueue the scheduler posts to. Both share manual's
    // clock, so the tests always advance `manual`.
    MainQueue& queue() { return GetParam() ? static_cast<MainQueue&>(uncancellable) : manual; }

    // Declared before `uncancellable` because that member is initialised from it, so it must
    // already be built.
    ManualMainQueue manual;
    UncancellableQueue uncancellable{manual};
};

} // namespace

// Names each run by its queue, so a failure shows whether the queue could take tasks back.
INSTANTIATE_TEST_SUITE_P(Queues, KeyHoldSchedulerTokens, testing::Bool(),
    [](const auto& info) { return info.param ? "uncancellable" : "cancellable"; });

TEST_P(KeyHoldSchedulerTokens, LongPressFiresOnceAtItsDelay)
{
    KeyHoldScheduler scheduler(queue());
    std::vector<double> fired;
    scheduler.scheduleLongPress(0.55, [&] { fired.push_back(manual.now()); });
    // 0.549 is just short of the 0.55 delay. The later advance of 10 checks that the long press
    // fires once, at exactly 0.55, and does not repeat.
    manual.advance(0.549);
    EXPECT_TRUE(fired.empty());
    manual.advance(10);
    EXPECT_EQ(fired, std::vector<double>{0.55});
}

TEST_P(KeyHoldSchedulerTokens, CancelAllStopsEveryQueuedTimer)
{
    KeyHoldScheduler scheduler(queue());
    int runs = 0;
    scheduler.scheduleLongPress(0.3, [&] { ++runs; });
    scheduler.scheduleSafetyTimeout(60, [&] { ++runs; });
    scheduler.scheduleRepeat(0.36, 0.085, [&] { ++runs; });
    // At 0.2 nothing is due yet; the earliest timer is the long press at 0.3.
    manual.advance(0.2);
    scheduler.cancelAll();
    manual.advance(100);
    EXPECT_EQ(runs, 0);
}

TEST_P(KeyHoldSchedulerTokens, CancelAllFromATaskDueAtTheSameInstantStopsTheQueuedHandler)
{
    KeyHoldScheduler scheduler(queue());
    int longPress = 0;
    // The canceller is queued first, so it runs while the long press is already due.
    manual.after(0.5, [&] { scheduler.cancelAll(); }).detach();
    scheduler.scheduleLongPress(0.5, [&] { ++longPress; });
    manual.advance(1);
    EXPECT_EQ(longPress, 0);
}

TEST_P(KeyHoldSchedulerTokens, ArmingASlotAgainReplacesTheEarlierHandler)
{
    KeyHoldScheduler scheduler(queue());
    std::vector<int> fired;
    scheduler.scheduleLongPress(0.3, [&] { fired.push_back(1); });
    // Arming a slot a second time replaces its first handler, so handlers 1 and 3 never run. The
    // safety timeout at 0.2 comes before the long press at 0.6, which gives {4, 2}.
    scheduler.scheduleLongPress(0.6, [&] { fired.push_back(2); });
    scheduler.scheduleSafetyTimeout(0.1, [&] { fired.push_back(3); });
    scheduler.scheduleSafetyTimeout(0.2, [&] { fired.push_back(4); });
    manual.advance(1);
    EXPECT_EQ(fired, (std::vector<int>{4, 2}));
}

TEST_P(KeyHoldSchedulerTokens, RearmingTheRepeatStopsTheOldTicks)
{
    KeyHoldScheduler scheduler(queue());
    int first = 0, second = 0;
    scheduler.scheduleRepeat(0, 0.1, [&] { ++first; });
    manual.advance(0.25); // ticks at 0, 0.1, 0.2
    // The old timer's next tick would be at 0.3. It must not run once the repeat has been
    // re-armed, so `first` stays at 3.
    scheduler.scheduleRepeat(0.5, 0.1, [&] { ++second; });
    manual.advance(0.5); // until 0.75: the new timer ticks once, at 0.75
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 1);
}

TEST_P(KeyHoldSchedulerTokens, RepeatKeepsTickingWhenAOneShotFiresInBetween)
{
    KeyHoldScheduler scheduler(queue());
    std::vector<double> ticks;
    int longPress = 0;
    // The ticks come at 0.36, 0.445 and 0.53; the next, at 0.615, is past 0.6. The long press at
    // 0.4 runs between the first two ticks and must not stop the series.
    scheduler.scheduleRepeat(0.36, 0.085, [&] { ticks.push_back(manual.now()); });
    scheduler.scheduleLongPress(0.4, [&] { ++longPress; });
    manual.advance(0.6);
    EXPECT_EQ(longPress, 1);
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_DOUBLE_EQ(ticks[0], 0.36);
    EXPECT_DOUBLE_EQ(ticks[1], 0.445);
    EXPECT_DOUBLE_EQ(ticks[2], 0.53);
}

TEST_P(KeyHoldSchedulerTokens, DestroyedSchedulerLeavesItsQueuedTasksHarmless)
{
    int runs = 0;
    {
        // The scheduler is destroyed while its tasks stay queued. The queue outlives it, so
        // advancing runs those tasks, and they must do nothing.
        KeyHoldScheduler scheduler(queue());
        scheduler.scheduleLongPress(0.1, [&] { ++runs; });
        scheduler.scheduleRepeat(0.1, 0.1, [&] { ++runs; });
    }
    manual.advance(1);
    EXPECT_EQ(runs, 0);
}

TEST(KeyHoldScheduler, ZeroAndNotANumberIntervalsTickEveryMillisecond)
{
    // A zero, negative or NaN interval falls back to 1 ms. Advancing 0.0105 from 0 gives ticks at
    // 0, 0.001, …, 0.010, which is 11 ticks.
    for (double interval : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        ManualMainQueue queue;
        KeyHoldScheduler scheduler(queue);
        std::vector<double> ticks;
        scheduler.scheduleRepeat(0, interval, [&] { ticks.push_back(queue.now()); });
        queue.advance(0.0105);
        ASSERT_EQ(ticks.size(), 11u) << interval;
        EXPECT_NEAR(ticks[1] - ticks[0], 0.001, 1e-9);
        EXPECT_NEAR(ticks.back(), 0.010, 1e-9);
    }
}

TEST(KeyHoldScheduler, NegativeOrNotANumberDelayFiresAsSoonAsTheQueueRuns)
{
    for (double delay : {-5.0, std::numeric_limits<double>::quiet_NaN()}) {
        // The queue's clock starts at 10. runPending runs only tasks that are already due and
        // leaves the clock where it is, so a negative or NaN delay must count as due now.
        ManualMainQueue queue(10);
        KeyHoldScheduler scheduler(queue);
        int longPress = 0, repeat = 0;
        scheduler.scheduleLongPress(delay, [&] { ++longPress; });
        scheduler.scheduleRepeat(delay, 1, [&] { ++repeat; });
        queue.runPending();
        EXPECT_EQ(longPress, 1) << delay;
        EXPECT_EQ(repeat, 1) << delay;
        EXPECT_DOUBLE_EQ(queue.now(), 10);
    }
}

TEST(KeyHoldScheduler, HandlersMayArmAndCancelFromInside)
{
    ManualMainQueue queue;
    KeyHoldScheduler scheduler(queue);
    std::vector<double> longPresses;
    int ticks = 0;
    // The handler re-arms its own slot from inside the firing, so the scheduler must accept arming
    // during a callback.
    std::function<void()> again = [&] {
        longPresses.push_back(queue.now());
        if (longPresses.size() < 3) scheduler.scheduleLongPress(0.25, again);
    };
    scheduler.scheduleLongPress(0.25, again);
    scheduler.scheduleRepeat(0.1, 0.1, [&] {
        if (++ticks == 4) scheduler.cancelAll();
    });
    queue.advance(5);
    EXPECT_EQ(ticks, 4);
    // The long press re-armed itself at 0.25 (next due 0.5) before the repeat cancelled all at 0.4.
    EXPECT_EQ(longPresses, std::vector<double>{0.25});
}

TEST(KeyHoldScheduler, AFiredOneShotSlotCanBeArmedAgain)
{
    ManualMainQueue queue;
    KeyHoldScheduler scheduler(queue);
    int safety = 0;
    // Advancing exactly 60 fires the safety timeout. The slot, now empty, must take a new handler
    // that fires again.
    scheduler.scheduleSafetyTimeout(60, [&] { ++safety; });
    queue.advance(60);
    scheduler.scheduleSafetyTimeout(60, [&] { ++safety; });
    queue.advance(60);
    EXPECT_EQ(safety, 2);
}
