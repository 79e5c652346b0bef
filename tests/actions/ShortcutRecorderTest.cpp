/*
 * Drives ShortcutRecorder through a SimKeyEventMonitor by delivering keyDown and flagsChanged
 * events. Each test checks the verdict the monitor returns, which action is captured, and when. A
 * key pressed with modifiers is captured on its keyDown. A modifier pressed and released alone is
 * captured as a tap 0.38 s after the release, unless a second tap of the same key comes soon
 * enough to make a double tap. Escape without shift, control, option or command cancels recording.
 * start() and the fixture's callback log each capture, the queue time, and whether the recorder
 * had already gone idle before calling back.
 */
#include "actions/ShortcutRecorder.h"

#include "core/ManualMainQueue.h"
#include "platform/sim/SimKeyEventMonitor.h"
#include "support/ActionBuilders.h"

#include <gtest/gtest.h>

using namespace tovaro;
using namespace tovaro::test::actions;

namespace {

// Modifier bits as the recorder reads them from KeyEvent flags; the tests combine them with | to
// say which modifiers are down.
constexpr uint64_t shiftFlag = 0x20000;
constexpr uint64_t controlFlag = 0x40000;
constexpr uint64_t optionFlag = 0x80000;
constexpr uint64_t commandFlag = 0x100000;
constexpr uint64_t fnFlag = 0x800000;
constexpr uint64_t capsLockFlag = 0x10000;

// Builds a KeyEvent from its type, key code and flags, in the order of the aggregate's fields.
KeyEvent keyDown(uint16_t keyCode, uint64_t flags = 0)
{
    return {KeyEvent::Type::keyDown, keyCode, flags};
}
KeyEvent flagsChanged(uint16_t keyCode, uint64_t flags)
{
    return {KeyEvent::Type::flagsChanged, keyCode, flags};
}

class ShortcutRecorderTest : public testing::Test {
protected:
    // Toggling the target that is already recording stops it. Loops that call start() again
    // therefore rely on each capture having already left the recorder idle.
    void start(const std::string& id = "0x0042.press")
    {
        recorder.toggle(id, [this](const MappedAction& action) {
            captured.push_back(action);
            captureTimes.push_back(queue.now());
            // Taken inside the callback, so it proves the recorder cleared its target and removed
            // its monitor before reporting.
            idleWhenCaptured.push_back(!recorder.targetID() && monitor.monitorCount() == 0);
        });
    }
    // Presses and releases a modifier key alone.
    void tap(uint16_t keyCode, uint64_t flag)
    {
        // While recording, both the press and the release must be swallowed. The release keeps
        // only the 0x100 bit of the press, so the modifier's own flag is gone.
        EXPECT_EQ(monitor.deliver(flagsChanged(keyCode, flag | 0x100)), KeyEventVerdict::swallow);
        EXPECT_EQ(monitor.deliver(flagsChanged(keyCode, 0x100)), KeyEventVerdict::swallow);
    }

    // Declared before the recorder, which is built from both, so they exist first and are
    // destroyed after it.
    ManualMainQueue queue;
    SimKeyEventMonitor monitor;
    ShortcutRecorder recorder{monitor, queue};
    std::vector<MappedAction> captured;
    std::vector<double> captureTimes;
    std::vector<bool> idleWhenCaptured;
};

} // namespace

TEST_F(ShortcutRecorderTest, ShiftCommand4CapturesTheComboInCanonicalModifierOrder)
{
    start();
    EXPECT_EQ(recorder.targetID(), "0x0042.press");
    // Starting a recording installs exactly one monitor.
    EXPECT_EQ(monitor.monitorCount(), 1u);
    monitor.deliver(flagsChanged(55, commandFlag));
    monitor.deliver(flagsChanged(56, commandFlag | shiftFlag));
    EXPECT_EQ(monitor.deliver(keyDown(21, commandFlag | shiftFlag)), KeyEventVerdict::swallow);
    ASSERT_EQ(captured.size(), 1u);
    // Command was pressed before shift, yet the modifiers come out as shift then command.
    EXPECT_EQ(captured[0], combo(21, {"shift", "command"}));
    EXPECT_TRUE(idleWhenCaptured[0]);
    EXPECT_FALSE(recorder.targetID());
    // Later events reach the windows again.
    EXPECT_EQ(monitor.deliver(keyDown(0)), KeyEventVerdict::letThrough);
}

TEST_F(ShortcutRecorderTest, KeyDownModifiersFollowTheFlagsAndFnOnlyUpToF1)
{
    struct Case {
        uint16_t keyCode;
        uint64_t flags;
        std::vector<std::string> modifiers;
    };
    const std::vector<Case> cases = {
        {126, fnFlag, {}}, // up arrow: the fn flag comes with the key
        {123, fnFlag | shiftFlag, {"shift"}}, // left arrow
        {122, fnFlag, {"fn"}}, // F1
        {0, fnFlag | commandFlag | shiftFlag | optionFlag | controlFlag,
            {"control", "option", "shift", "command", "fn"}},
        {36, capsLockFlag, {}}, // caps lock is not a modifier of the combo
        {53, shiftFlag, {"shift"}}, // shift-Escape is a shortcut, not a cancel
        {53, commandFlag | optionFlag, {"option", "command"}},
    };
    // Each case starts a fresh recording; the previous capture has already made the recorder idle.
    for (const auto& c : cases) {
        captured.clear();
        start();
        EXPECT_EQ(monitor.deliver(keyDown(c.keyCode, c.flags)), KeyEventVerdict::swallow);
        ASSERT_EQ(captured.size(), 1u) << c.keyCode;
        EXPECT_EQ(captured[0], combo(c.keyCode, c.modifiers)) << c.keyCode << " " << std::hex << c.flags;
    }
}

TEST_F(ShortcutRecorderTest, EscapeWithoutShiftControlOptionOrCommandCancels)
{
    // A bare Escape, or one with only fn or caps lock, ends recording. It captures nothing, clears
    // the target and removes the monitor.
    for (uint64_t flags : {uint64_t{0}, fnFlag, capsLockFlag | 0x100}) {
        start();
        EXPECT_EQ(monitor.deliver(keyDown(53, flags)), KeyEventVerdict::swallow);
        EXPECT_FALSE(recorder.targetID()) << flags;
        EXPECT_EQ(monitor.monitorCount(), 0u);
    }
    EXPECT_TRUE(captured.empty());
}

TEST_F(ShortcutRecorderTest, ASingleTapIsReportedAfterTheTapDelay)
{
    start();
    queue.advance(0.1);
    // The tap happens at 0.1, so the report is due at 0.48. The advance to 0.479 must still find
    // nothing, and the recording must still be active.
    tap(61, optionFlag | 0x40);
    queue.advance(0.379);
    EXPECT_TRUE(captured.empty());
    EXPECT_EQ(recorder.targetID(), "0x0042.press");
    queue.advance(0.001);
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0], withModifier(ActionKind::modifierTap, "rightOption"));
    EXPECT_NEAR(captureTimes[0], 0.48, 1e-9);
    EXPECT_TRUE(idleWhenCaptured[0]);
}

TEST_F(ShortcutRecorderTest, TwoTapsWithinTheWindowAreADoubleTapAtOnce)
{
    start();
    // The second release, 0.3 s after the first tap, is captured at once as a double tap.
    tap(61, optionFlag);
    queue.advance(0.3);
    tap(61, optionFlag);
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0], withModifier(ActionKind::doubleModifier, "rightOption"));
    queue.advance(2);
    EXPECT_EQ(captured.size(), 1u); // the first tap's delayed check finds the recorder idle
}

TEST_F(ShortcutRecorderTest, ASecondTapJustOutsideTheWindowSupersedesTheFirst)
{
    start();
    tap(58, optionFlag);
    // The second tap, 0.37 s after the first, is too late for a double tap. It replaces the first,
    // so the only report comes at 0.37 + 0.38 = 0.75.
    queue.advance(0.37); // not a double tap, and the first tap's check at 0.38 sees a fresh tap
    tap(58, optionFlag);
    queue.advance(0.3);
    EXPECT_TRUE(captured.empty());
    queue.advance(0.1);
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0], withModifier(ActionKind::modifierTap, "option"));
    EXPECT_NEAR(captureTimes[0], 0.75, 1e-9);
}

TEST_F(ShortcutRecorderTest, TapsOfDifferentModifiersAreNotADoubleTap)
{
    start();
    // The option tap at 0 is replaced by the command tap at 0.1. Only command is reported, at 0.1
    // + 0.38 = 0.48.
    tap(58, optionFlag);
    queue.advance(0.1);
    tap(55, commandFlag);
    queue.advance(1);
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0], withModifier(ActionKind::modifierTap, "command"));
    EXPECT_NEAR(captureTimes[0], 0.48, 1e-9);
}

TEST_F(ShortcutRecorderTest, RightShiftAndRightControlRecordAsTheLeftHandKeys)
{
    const std::vector<std::tuple<uint16_t, uint64_t, std::string>> keys = {
        {60, shiftFlag, "shift"},
        {62, controlFlag, "control"},
        {54, commandFlag, "rightCommand"},
        {63, fnFlag, "fn"},
        {59, controlFlag, "control"},
    };
    // Each key is tapped alone in a fresh recording and must be reported under the name listed
    // next to it.
    for (const auto& [keyCode, flag, name] : keys) {
        captured.clear();
        start();
        tap(keyCode, flag);
        queue.advance(1);
        ASSERT_EQ(captured.size(), 1u) << keyCode;
        EXPECT_EQ(captured[0], withModifier(ActionKind::modifierTap, name));
    }
}

TEST_F(ShortcutRecorderTest, CommandHeldForAComboIsNotAlsoATap)
{
    start();
    monitor.deliver(flagsChanged(55, commandFlag));
    monitor.deliver(keyDown(8, commandFlag));
    // The combo ended the recording on its keyDown. The command release that follows reaches the
    // windows, and no tap is reported for it.
    EXPECT_EQ(monitor.deliver(flagsChanged(55, 0)), KeyEventVerdict::letThrough); // recorder idle again
    queue.advance(1);
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0], combo(8, {"command"}));
}

TEST_F(ShortcutRecorderTest, AReleaseWithoutItsLonePressIsSwallowedAndIgnored)
{
    start();
    monitor.deliver(flagsChanged(56, shiftFlag)); // shift down
    monitor.deliver(flagsChanged(58, shiftFlag | optionFlag)); // option joins: shift no longer alone
    // Shift stopped being alone when option joined. Its release is still swallowed but does not
    // count as a tap.
    EXPECT_EQ(monitor.deliver(flagsChanged(56, optionFlag)), KeyEventVerdict::swallow); // shift up
    queue.advance(1);
    EXPECT_TRUE(captured.empty());
    // Option was the last modifier down on its own, so its release is a tap, reported after the
    // delay.
    EXPECT_EQ(monitor.deliver(flagsChanged(58, 0)), KeyEventVerdict::swallow); // option was alone last
    queue.advance(1);
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0], withModifier(ActionKind::modifierTap, "option"));
}

TEST_F(ShortcutRecorderTest, CapsLockAndUnknownModifierKeysPassThrough)
{
    start();
    // Caps lock and key code 179 are let through and do not end the recording.
    // monitor.reachedWindows() confirms that all three events got through.
    EXPECT_EQ(monitor.deliver(flagsChanged(57, capsLockFlag)), KeyEventVerdict::letThrough);
    EXPECT_EQ(monitor.deliver(flagsChanged(57, 0)), KeyEventVerdict::letThrough);
    EXPECT_EQ(monitor.deliver(flagsChanged(179, fnFlag)), KeyEventVerdict::letThrough);
    queue.advance(1);
    EXPECT_TRUE(captured.empty());
    EXPECT_EQ(recorder.targetID(), "0x0042.press");
    EXPECT_EQ(monitor.reachedWindows().size(), 3u);
}

TEST_F(ShortcutRecorderTest, ToggleStartsStopsAndSwitchesTargets)
{
    std::vector<std::optional<std::string>> changes;
    // Logs every target change. Switching from "a" to "b" reports a stop and then "b". The second
    // stop() while already idle reports nothing.
    recorder.onTargetIDChanged = [&](const std::optional<std::string>& id) { changes.push_back(id); };
    start("a");
    start("a"); // same target: stop
    EXPECT_FALSE(recorder.targetID());
    EXPECT_EQ(monitor.monitorCount(), 0u);
    start("a");
    start("b"); // another target silently ends the first
    EXPECT_EQ(recorder.targetID(), "b");
    EXPECT_EQ(monitor.monitorCount(), 1u);
    recorder.stop();
    recorder.stop();
    using O = std::optional<std::string>;
    EXPECT_EQ(changes, (std::vector<O>{"a", std::nullopt, "a", std::nullopt, "b", std::nullopt}));
    EXPECT_TRUE(captured.empty());
}

TEST_F(ShortcutRecorderTest, APendingTapCheckDoesNotCaptureForALaterRecording)
{
    // The option tap leaves a report pending for 0.48. The recording stops and restarts for the
    // same target before that, so the old report must not reach the new recording.
    start("a");
    tap(58, optionFlag);
    queue.advance(0.1);
    recorder.stop();
    start("a"); // same target again, fresh state
    queue.advance(1);
    EXPECT_TRUE(captured.empty());
    EXPECT_EQ(recorder.targetID(), "a");
}

TEST_F(ShortcutRecorderTest, TheCaptureCallbackMayStartTheNextRecording)
{
    int count = 0;
    // The callback starts the next recording from inside itself. After the second capture it stops
    // re-arming, so the recorder ends idle.
    std::function<void(const MappedAction&)> again = [&](const MappedAction&) {
        if (++count < 2) recorder.toggle("next", again);
    };
    recorder.toggle("first", again);
    monitor.deliver(keyDown(0));
    EXPECT_EQ(recorder.targetID(), "next");
    monitor.deliver(keyDown(1));
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(recorder.targetID());
}

TEST(ShortcutRecorder, DestroyingTheRecorderRemovesItsMonitorAndDisarmsItsCheck)
{
    ManualMainQueue queue;
    SimKeyEventMonitor monitor;
    int captures = 0;
    {
        // The recorder is destroyed while an option tap report is pending. Its monitor must be
        // gone, and the queued report must do nothing when the queue advances.
        ShortcutRecorder recorder(monitor, queue);
        recorder.toggle("a", [&](const MappedAction&) { ++captures; });
        monitor.deliver(flagsChanged(58, optionFlag));
        monitor.deliver(flagsChanged(58, 0));
    }
    EXPECT_EQ(monitor.monitorCount(), 0u);
    queue.advance(1);
    EXPECT_EQ(captures, 0);
}
