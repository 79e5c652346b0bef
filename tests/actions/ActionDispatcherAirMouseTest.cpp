/*
 * Tests how ActionDispatcher handles mouse-mode buttons on a manually advanced main queue.
 * Direction buttons start a cursor loop that ticks 60 times a second from the press. Each tick
 * moves the cursor by a speed that grows with the loop's age, from 5.5 up to a cap of 22, and the
 * speed is divided by √2 on diagonals. Four other codes click or scroll at once, and any other
 * code is not consumed. The fixture's steps() and moveTimes() turn the simulated poster's record
 * into per-tick movements and times, which the tests compare with speedAt.
 */
#include "actions/ActionDispatcher.h"

#include "core/ManualMainQueue.h"
#include "platform/sim/SimEventPoster.h"
#include "platform/sim/SimProcessLauncher.h"
#include "platform/sim/SimWorkspace.h"
#include "support/PostedEvents.h"
#include "support/UncancellableQueue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace tovaro;
using testing::ElementsAre;

namespace {

// The dispatcher matches these exact strings: OtherButtonsAreNotConsumed shows that a lowercase
// form or a trailing space is not accepted.
constexpr const char* up = "0x0042";
constexpr const char* down = "0x0043";
constexpr const char* left = "0x0044";
constexpr const char* right = "0x0045";
// The loop ticks at whole multiples of this period, counted from the press that started it, so the
// k-th tick falls at k/60 s.
constexpr double tick = 1.0 / 60;

// Expected movement of one tick for a loop that has run for `held` seconds: 0 s gives 5.5, 0.5 s
// gives 5.5 + 9 = 14.5, and from 16.5 / 18 ≈ 0.9167 s on the cap of 22 holds.
double speedAt(double held)
{
    return std::min(5.5 + 18 * held, 22.0);
}

class AirMouseTest : public testing::Test {
protected:
    // Cursor movement of each mouse-moved event relative to the previous position.
    std::vector<ScreenPoint> steps()
    {
        std::vector<ScreenPoint> out;
        // Differences start from the simulator's initial cursor, so the first step is the offset
        // of the first move from the starting position; clicks and scrolls in the record are
        // skipped.
        ScreenPoint last = SimEventPoster::initialCursor;
        for (const auto& m : poster.pointerEvents()) {
            if (m.kind != PointerEvent::Kind::move) continue;
            out.push_back({m.location.x - last.x, m.location.y - last.y});
            last = m.location;
        }
        return out;
    }
    // Collects the times of every posted event, not only of moves, so it is used only where
    // nothing but moves gets posted.
    std::vector<double> moveTimes()
    {
        std::vector<double> out;
        for (const auto& p : poster.posted()) out.push_back(p.time);
        return out;
    }

    ManualMainQueue queue;
    // The poster reads the queue's clock, so recorded times are queue times that advance()
    // controls.
    SimEventPoster poster{queue.clock()};
    SimProcessLauncher launcher;
    SimWorkspace workspace;
    ActionDispatcher dispatcher{poster, launcher, workspace, queue};
};

} // namespace

TEST_F(AirMouseTest, HoldingRightAcceleratesSixtyTimesASecond)
{
    // Press and release return true when mouse mode consumes the button.
    EXPECT_TRUE(dispatcher.handleMouseModePress(right));
    queue.advance(0.5);
    EXPECT_TRUE(dispatcher.handleMouseModeRelease(right));
    // The extra second after the release shows that no tick follows it.
    queue.advance(1);

    auto times = moveTimes();
    ASSERT_EQ(times.size(), 31u); // ticks at 0, 1/60, ..., 30/60
    // The cursor starts at x = 500, and the tick at time k/60 adds speedAt(k/60), so the sum
    // follows the growing speed tick by tick.
    double expected = 500;
    for (size_t k = 0; k < times.size(); ++k) {
        EXPECT_NEAR(times[k], k * tick, 1e-9);
        expected += speedAt(k * tick);
    }
    auto cursor = *poster.cursorPosition();
    EXPECT_NEAR(cursor.x, expected, 1e-6);
    EXPECT_DOUBLE_EQ(cursor.y, 500);
    // The last tick, at 30/60 = 0.5 s, moves by 5.5 + 18 × 0.5 = 14.5.
    EXPECT_NEAR(steps().back().x, 14.5, 1e-6);
    EXPECT_FALSE(dispatcher.isMouseLoopRunning());
}

TEST_F(AirMouseTest, SpeedReachesItsCapOfTwentyTwoPointsPerTick)
{
    dispatcher.handleMouseModePress(down);
    queue.advance(2);
    auto s = steps();
    // At age 0 the first step is the base speed of 5.5; after 2 s the speed sits at the cap, and
    // moving down leaves x untouched.
    EXPECT_NEAR(s.front().y, 5.5, 1e-9);
    EXPECT_NEAR(s.back().y, 22, 1e-9);
    EXPECT_DOUBLE_EQ(s.back().x, 0);
    // 5.5 + 18 t reaches 22 after 0.9167 s: the tick at 55/60 is the first at the cap.
    EXPECT_LT(s[54].y, 22);
    EXPECT_NEAR(s[55].y, 22, 1e-9);
}

TEST_F(AirMouseTest, UpAndRightTogetherMoveDiagonallyAtSpeedOverRootTwo)
{
    dispatcher.handleMouseModePress(up);
    dispatcher.handleMouseModePress(right);
    queue.advance(0.1);
    auto s = steps();
    // Advancing 0.1 s runs the ticks at 0, 1/60, ..., 6/60, which makes 7 steps; y is negative
    // because "up" lowers the screen coordinate.
    ASSERT_EQ(s.size(), 7u);
    for (size_t k = 0; k < s.size(); ++k) {
        double axis = speedAt(k * tick) / std::sqrt(2.0);
        EXPECT_NEAR(s[k].x, axis, 1e-9);
        EXPECT_NEAR(s[k].y, -axis, 1e-9);
    }
}

TEST_F(AirMouseTest, OppositeDirectionsCancelAndReleasingOneKeepsTheAcceleration)
{
    dispatcher.handleMouseModePress(left);
    dispatcher.handleMouseModePress(right);
    queue.advance(0.5);
    // Opposite directions add up to a zero vector, so the 31 ticks post nothing, yet the loop
    // keeps running and keeps its age.
    EXPECT_TRUE(poster.posted().empty());
    EXPECT_TRUE(dispatcher.isMouseLoopRunning());

    dispatcher.handleMouseModeRelease(left);
    // Time moves to 0.55 s, which runs the ticks at 31/60, 32/60 and 33/60.
    queue.advance(0.05);
    auto s = steps();
    auto times = moveTimes();
    ASSERT_FALSE(s.empty());
    // The loop started at 0, so the first movement is already faster than a fresh start.
    EXPECT_NEAR(times.front(), 31 * tick, 1e-9);
    EXPECT_NEAR(s.front().x, speedAt(31 * tick), 1e-9);
    for (const auto& step : s) EXPECT_GT(step.x, 0);
}

TEST_F(AirMouseTest, ReleasingTheLastDirectionStopsTheLoopAndANewPressStartsOver)
{
    dispatcher.handleMouseModePress(right);
    dispatcher.handleMouseModePress(down);
    queue.advance(0.2);
    dispatcher.handleMouseModeRelease(down);
    // Right is still held, so releasing down does not stop the loop.
    EXPECT_TRUE(dispatcher.isMouseLoopRunning());
    dispatcher.handleMouseModeRelease(right);
    EXPECT_FALSE(dispatcher.isMouseLoopRunning());
    size_t moves = steps().size();
    queue.advance(1);
    // Once the last direction is released, a further second adds no movement.
    EXPECT_EQ(steps().size(), moves);

    dispatcher.handleMouseModePress(left);
    // runPending runs the new loop's first tick without moving time; −5.5 is the base speed, so
    // the new loop's age began at 0.
    queue.runPending();
    EXPECT_NEAR(steps().back().x, -5.5, 1e-9);
}

TEST_F(AirMouseTest, StoppingTheLoopOrReleasingAllHaltsTheCursorAtOnce)
{
    // The same press-then-halt sequence runs twice on one fixture: first with stopMouseLoop, then
    // with releaseAllHeld.
    for (int way = 0; way < 2; ++way) {
        dispatcher.handleMouseModePress(up);
        queue.advance(0.1);
        if (way == 0)
            dispatcher.stopMouseLoop();
        else
            dispatcher.releaseAllHeld();
        // The position is kept before time moves on, so any later tick would show up as a
        // difference.
        auto cursor = poster.cursorPosition();
        queue.advance(1);
        EXPECT_EQ(poster.cursorPosition(), cursor);
        EXPECT_FALSE(dispatcher.isMouseLoopRunning());
        // The held directions are forgotten too: their releases change nothing.
        EXPECT_TRUE(dispatcher.handleMouseModeRelease(up));
    }
}

TEST_F(AirMouseTest, OkAndBackClickAndVolumeKeysScroll)
{
    // Clicks are posted at the cursor, so they carry 120,80.
    poster.setCursor({120, 80});
    EXPECT_TRUE(dispatcher.handleMouseModePress("0x0041"));
    EXPECT_TRUE(dispatcher.handleMouseModePress("0x0224"));
    EXPECT_TRUE(dispatcher.handleMouseModePress("0x00E9"));
    EXPECT_TRUE(dispatcher.handleMouseModePress("0x00EA"));
    for (const char* code : {"0x0041", "0x0224", "0x00E9", "0x00EA"})
        EXPECT_TRUE(dispatcher.handleMouseModeRelease(code)) << code;
    // The order shows that 0x0041 gives a left click, 0x0224 a right click, 0x00E9 a scroll of 4
    // and 0x00EA a scroll of −4. Each press posts its down and up at once, and each release posts
    // nothing but still reports the button as consumed.
    EXPECT_THAT(test::describe(poster.posted()),
        ElementsAre("0.000 leftMouseDown 120,80 click 1", "0.000 leftMouseUp 120,80 click 1",
            "0.000 rightMouseDown 120,80 click 1", "0.000 rightMouseUp 120,80 click 1", "0.000 scroll 4",
            "0.000 scroll -4"));
}

TEST_F(AirMouseTest, OtherButtonsAreNotConsumed)
{
    // None of these matches a mouse-mode code: a code outside the set, a word, the lowercase form
    // of a scroll code, the empty string, and a direction code with a trailing space.
    for (const char* code : {"0x0040", "voice", "0x00e9", "", "0x0042 "}) {
        EXPECT_FALSE(dispatcher.handleMouseModePress(code)) << code;
        EXPECT_FALSE(dispatcher.handleMouseModeRelease(code)) << code;
    }
    queue.advance(1);
    EXPECT_TRUE(poster.posted().empty());
    EXPECT_FALSE(dispatcher.isMouseLoopRunning());
}

TEST_F(AirMouseTest, WithoutPermissionButtonsAreConsumedButNothingIsPosted)
{
    // With posting not effective, buttons are still consumed and the loop still starts; only the
    // events are left out.
    poster.setEffective(false);
    for (const char* code : {"0x0041", "0x0224", "0x00E9", "0x00EA", right})
        EXPECT_TRUE(dispatcher.handleMouseModePress(code)) << code;
    queue.advance(0.5);
    EXPECT_TRUE(poster.posted().empty());
    // Granted again while the direction is still held: movement resumes with the loop's age.
    poster.setEffective(true);
    // The 0.5 s already covered ticks 0 to 30, so one more period runs tick 31 alone, moving by
    // 5.5 + 18 × 31/60 = 14.8.
    queue.advance(tick);
    ASSERT_EQ(steps().size(), 1u);
    EXPECT_NEAR(steps()[0].x, speedAt(31 * tick), 1e-9);
}

TEST_F(AirMouseTest, AnUnreadableCursorSkipsTheTick)
{
    // With event creation failing, both the click and every tick of the loop post nothing, and the
    // loop goes on without failing.
    poster.setEventCreationFails(true);
    dispatcher.handleMouseModePress("0x0041");
    dispatcher.handleMouseModePress(right);
    queue.advance(0.2);
    EXPECT_TRUE(poster.posted().empty());
}

TEST_F(AirMouseTest, MouseVectorDividesTheSpeedOnlyForDiagonals)
{
    using V = ActionDispatcher::Vector;
    // A single axis gets the full speed, and no direction gives a zero vector.
    EXPECT_EQ(ActionDispatcher::mouseVector(1, 0, 10), (V{10, 0}));
    EXPECT_EQ(ActionDispatcher::mouseVector(0, -1, 10), (V{0, -10}));
    EXPECT_EQ(ActionDispatcher::mouseVector(0, 0, 10), (V{0, 0}));
    // 1.4142135623730951 is √2 as a double, so each axis of a diagonal gets speed / √2.
    auto diagonal = ActionDispatcher::mouseVector(-1, 1, 10);
    EXPECT_DOUBLE_EQ(diagonal.dx, -10 / 1.4142135623730951);
    EXPECT_DOUBLE_EQ(diagonal.dy, 10 / 1.4142135623730951);
}

TEST(AirMouse, ATickOfAStoppedLoopThatWasAlreadyQueuedDoesNotMoveTheNewLoop)
{
    ManualMainQueue manual;
    // The dispatcher schedules its work through the wrapper, while the test moves time on the
    // inner manual queue.
    test::UncancellableQueue queue(manual);
    SimEventPoster poster{manual.clock()};
    SimProcessLauncher launcher;
    SimWorkspace workspace;
    ActionDispatcher dispatcher{poster, launcher, workspace, queue};
    dispatcher.handleMouseModePress(right);
    manual.advance(0.1);
    // The release stops the first loop, and the press at the same instant starts a new one at 0.1
    // s without any time passing in between.
    dispatcher.handleMouseModeRelease(right);
    dispatcher.handleMouseModePress(right);
    // Clearing the record makes the count cover only what happens after the re-press.
    poster.clear();
    manual.advance(0.1);
    // One loop's worth of ticks (0.1 s started at 0.1: 7 ticks), not two interleaved loops.
    EXPECT_EQ(poster.pointerEvents().size(), 7u);
}
