/*
 * Tests ButtonRouter wired to a real action dispatcher, key-hold scheduler and view model, over a
 * simulated event poster, launcher, workspace and clock driven by a manual queue. Input enters
 * through IOHID usage reports (hid), decoded log lines (logChannel) or direct
 * handleButtonDown/handleButtonUp calls for the voice key. From the binding as it stands at each
 * moment, the router picks an immediate, long-press, repeating, holding or mouse-mode behaviour,
 * then posts actions and writes signal-log rows. Tests advance the queue to drive the long-press,
 * repeat, safety-release and highlight timers, then check posted key strokes, log rows and the
 * router's active state.
 */
#include "app/ButtonRouter.h"
#include "model/MacKeyCodes.h"

#include "actions/ActionDispatcher.h"
#include "actions/KeyHoldScheduler.h"
#include "core/ManualMainQueue.h"
#include "model/RemoteButtonCatalog.h"
#include "platform/sim/SimEventPoster.h"
#include "platform/sim/SimLoginItem.h"
#include "platform/sim/SimProcessLauncher.h"
#include "platform/sim/SimUserDefaults.h"
#include "platform/sim/SimWallClock.h"
#include "platform/sim/SimWorkspace.h"
#include "support/ActionBuilders.h"
#include "ui/RemoteBarViewModel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

using namespace tovaro;
using namespace tovaro::test::actions;
using testing::ElementsAre;
using testing::StartsWith;

namespace {

// These are Mac virtual key codes, compared with macKeyCode of each posted key stroke.
constexpr uint16_t keyReturn = 36;
constexpr uint16_t keyEscape = 53;
constexpr uint16_t keyDownArrow = 125;
constexpr uint16_t keyUpArrow = 126;

// One signal-log row in a form that compares as text: "channel code [raw] event | summary (!)".
std::string rowText(const SignalLogEntry& e)
{
    // The channel is printed by its case name, giving rows such as "iohid 0x0041 [R1: 41 00] ..."
    // with an optional summary and warning mark.
    std::string text = std::string(caseName(e.channel)) + " " + e.code + " [" + e.rawHex + "] " + e.event;
    if (!e.actionSummary.empty()) text += " | " + e.actionSummary;
    if (e.isWarning) text += " (!)";
    return text;
}

class ButtonRouterTest : public testing::Test {
protected:
    ButtonRouterTest()
    {
        // Records every active-usage update and counts accessibility refreshes, so tests can check
        // when the router calls back.
        router.updateActiveUsage = [this](std::optional<uint16_t> usage) { activeUsageUpdates.push_back(usage); };
        router.refreshAccessibilityStatus = [this] { ++accessibilityRefreshes; };
    }

    void setBinding(ButtonBinding binding)
    {
        // Replaces the binding that has the same code in place; a code that is not already bound
        // is left unadded.
        vm.config.modify([&](AppConfig& config) {
            for (auto& existing : config.bindings)
                if (existing.code == binding.code) existing = binding;
        });
    }
    void setConfig(const std::function<void(AppConfig&)>& edit) { vm.config.modify(edit); }

    // Uses report id 1 and the usage as two little-endian bytes, so 0x0041 gives {0x41, 0x00},
    // which rawHex shows as "R1: 41 00".
    void hid(uint16_t usage) { router.iohidUsageEvent(usage, 1, bytes(usage)); }
    // Feeds the same report id and bytes through the log channel, for the echo and cross-channel
    // tests.
    void logChannel(uint16_t usage) { router.logUsageEvent(usage, 1, bytes(usage)); }
    static std::vector<uint8_t> bytes(uint16_t usage)
    {
        return {static_cast<uint8_t>(usage & 0xFF), static_cast<uint8_t>(usage >> 8)};
    }

    // Rows oldest first.
    std::vector<std::string> rows() const
    {
        std::vector<std::string> out;
        for (auto it = vm.logs->rbegin(); it != vm.logs->rend(); ++it) out.push_back(rowText(*it));
        return out;
    }
    std::vector<std::string> events() const
    {
        std::vector<std::string> out;
        for (auto it = vm.logs->rbegin(); it != vm.logs->rend(); ++it) out.push_back(it->event);
        return out;
    }
    // Key-down events of plain key presses (no flags-changed events).
    int keyDowns(uint16_t keyCode) const
    {
        // Counts only non-modifier key-down strokes, so repeats count but releases and flag
        // changes do not. A command-return also counts, because held modifiers are not filtered.
        auto all = poster.keyStrokes();
        return static_cast<int>(std::count_if(all.begin(), all.end(),
            [&](const KeyStroke& e) { return !e.modifierChange && e.down && macKeyCode(e.key) == keyCode; }));
    }

    // Members are built in declaration order, so the queue comes first for the poster and clock,
    // and the router comes last because it takes references to the queue, view model, dispatcher
    // and scheduler.
    ManualMainQueue queue;
    SimEventPoster poster{queue.clock()};
    SimProcessLauncher launcher;
    SimWorkspace workspace;
    sim::SimUserDefaults defaults;
    sim::SimLoginItem loginItem;
    sim::SimWallClock wallClock{queue.clock(), WallTime{}};
    ActionDispatcher dispatcher{poster, launcher, workspace, queue};
    KeyHoldScheduler scheduler{queue};
    RemoteBarViewModel vm{AppConfig::defaultConfig(), defaults, loginItem, wallClock};
    ButtonRouter router{queue, vm, dispatcher, scheduler};
    std::vector<std::optional<uint16_t>> activeUsageUpdates;
    int accessibilityRefreshes = 0;
};

TEST_F(ButtonRouterTest, RawTextIsReportIdThenHexPairs)
{
    const uint8_t payload[] = {0x03, 0x00, 0xAB};
    // The text is "R", the report id, ": ", then spaced uppercase bytes. A negative id keeps its
    // sign, and an empty payload leaves the trailing space.
    EXPECT_EQ(ButtonRouter::rawHex(1, payload), "R1: 03 00 AB");
    EXPECT_EQ(ButtonRouter::rawHex(-2, {}), "R-2: ");
}

TEST_F(ButtonRouterTest, PlainPressFiresAtOnceAndReleaseWritesItsRow)
{
    // With the default configuration 0x0041 has no long press, so the return key fires on the
    // press itself.
    hid(0x0041);
    EXPECT_EQ(keyDowns(keyReturn), 1);
    EXPECT_EQ(vm.lastSignalText.get(), "↓ 确认键 (OK) (0x0041 · IOHID)");
    EXPECT_EQ(router.activeCode(), "0x0041");
    EXPECT_EQ(vm.lastActiveCode.get(), "0x0041");
    EXPECT_EQ(vm.iohidPacketCount.get(), 1);
    hid(0);
    // The test relies on the default configuration holding the 0x0041 binding at index 5.
    const std::string summary = vm.config->bindings[5].press.summary();
    EXPECT_THAT(rows(), ElementsAre("iohid 0x0041 [R1: 41 00] 按下触发 | " + summary, "iohid 0x0041 [R1: 00 00] 松开"));
    EXPECT_EQ(router.activeCode(), std::nullopt);
    // The press sends no active-usage update; only the release reports nullopt.
    EXPECT_THAT(activeUsageUpdates, ElementsAre(std::nullopt));
}

TEST_F(ButtonRouterTest, RepeatedHidUsageIsOnePress)
{
    hid(0x0041);
    hid(0x0041);
    hid(0x0041);
    hid(0);
    EXPECT_EQ(keyDowns(keyReturn), 1);
    EXPECT_THAT(events(), ElementsAre("按下触发", "松开"));
    // Every report is counted as a packet, including the release, so four reports make one press.
    EXPECT_EQ(vm.iohidPacketCount.get(), 4);
}

TEST_F(ButtonRouterTest, LogEchoOfHidPressWithinWindowIsDroppedAndLaterSameCodeIgnored)
{
    hid(0x0042);
    queue.advance(0.1);
    // At 0.1 s this is inside the 0.15 s echo window, so it is dropped before the packet counter
    // sees it.
    logChannel(0x0042); // within 0.15 s: the same edge, dropped before anything is counted
    EXPECT_EQ(vm.decodedLogPacketCount.get(), 0);
    queue.advance(0.1);
    // At 0.2 s the packet is counted, but 0x0042 is already down, so no second press or row is
    // produced.
    logChannel(0x0042); // 0.2 s: outside the window, but the key is already down
    EXPECT_EQ(vm.decodedLogPacketCount.get(), 1);
    EXPECT_THAT(events(), ElementsAre("按下触发"));
    EXPECT_EQ(router.activeCode(), "0x0042");
}

TEST_F(ButtonRouterTest, LogReleaseEchoWithinWindowIsDroppedToo)
{
    hid(0x0041);
    queue.advance(0.5);
    hid(0);
    // A release echo 0.05 s after the IOHID release is dropped in the same way.
    queue.advance(0.05);
    logChannel(0);
    EXPECT_EQ(vm.decodedLogPacketCount.get(), 0);
    EXPECT_THAT(events(), ElementsAre("按下触发", "松开"));
}

TEST_F(ButtonRouterTest, DifferentUsageOnLogChannelReleasesHeldButtonSilentlyAndPressesNew)
{
    // The flag is set first so that the test can see a decoded log line clear it.
    vm.isLogRedacted.set(true);
    hid(0x0042);
    queue.advance(0.05);
    // A different usage on the log channel releases 0x0042 and presses 0x0043, so up and down each
    // fire once.
    logChannel(0x0043);
    EXPECT_EQ(router.activeCode(), "0x0043");
    EXPECT_EQ(keyDowns(keyUpArrow), 1);
    EXPECT_EQ(keyDowns(keyDownArrow), 1);
    // The synthesised release of 0x0042 has no row of its own.
    EXPECT_THAT(events(), ElementsAre("按下触发", "按下触发"));
    EXPECT_EQ(vm.logs->front().channel, SignalChannel::btleLog);
    EXPECT_THAT(activeUsageUpdates, ElementsAre(std::nullopt));
    // A decoded log line proves the logging profile.
    EXPECT_FALSE(vm.isLogRedacted.get());
    EXPECT_TRUE(vm.profileVerified.get());
}

TEST_F(ButtonRouterTest, HidEventsAreNeverDroppedBecauseOfLogEvents)
{
    // An IOHID release and press 10 ms after a log press are never treated as echoes, so return
    // fires twice.
    logChannel(0x0041);
    queue.advance(0.01);
    hid(0);
    hid(0x0041);
    EXPECT_EQ(keyDowns(keyReturn), 2);
}

class LongPressTest : public ButtonRouterTest {
protected:
    LongPressTest()
    {
        // Binds return to the short press and command-return to the long press, so every press of
        // 0x0041 waits to see which one it becomes.
        setBinding(ButtonBinding{"0x0041", "确认键 (OK)", "circle", combo(keyReturn), combo(keyReturn, {"command"})});
    }
    int cmdReturns() const
    {
        int count = 0;
        // Counts return key-downs made with left command held, which are the long-press action.
        for (const auto& e : poster.keyStrokes())
            if (!e.modifierChange && e.down && macKeyCode(e.key) == keyReturn && e.modifiers.contains(Key::leftMeta))
                ++count;
        return count;
    }
};

TEST_F(LongPressTest, ReleasedBeforeDelayFiresShortPressOnceOnRelease)
{
    hid(0x0041);
    EXPECT_EQ(keyDowns(keyReturn), 0);
    queue.advance(0.3);
    // A release at 0.3 s, before the delay, fires the short press once at release time; advancing
    // 5 s more adds nothing.
    hid(0);
    EXPECT_EQ(keyDowns(keyReturn), 1);
    EXPECT_EQ(cmdReturns(), 0);
    EXPECT_THAT(events(), ElementsAre("按下等待", "松开单击"));
    EXPECT_THAT(vm.lastSignalText.get(), StartsWith("↑ 确认键 (OK) → "));
    EXPECT_EQ(vm.logs->back().actionSummary,
        "单击:" + combo(keyReturn).summary() + " / 长按:" + combo(keyReturn, {"command"}).summary());
    queue.advance(5);
    EXPECT_EQ(keyDowns(keyReturn), 1);
}

TEST_F(LongPressTest, HeldPastDelayFiresLongPressOnceAndNoShortPress)
{
    hid(0x0041);
    // With the default configuration the delay is 0.55 s: nothing has fired at 0.549 s, and the
    // long press has fired by 0.551 s.
    queue.advance(0.549);
    EXPECT_EQ(keyDowns(keyReturn), 0);
    queue.advance(0.002);
    EXPECT_EQ(cmdReturns(), 1);
    EXPECT_TRUE(router.activeLongPressFired());
    EXPECT_THAT(vm.lastSignalText.get(), StartsWith("⏱ 长按 确认键 (OK) → "));
    queue.advance(2);
    hid(0);
    // The single return counted here is the command-return itself, so the release fires no short
    // press.
    EXPECT_EQ(keyDowns(keyReturn), 1);
    EXPECT_THAT(events(), ElementsAre("按下等待", "长按触发", "松开"));
}

TEST_F(LongPressTest, DelayComesFromConfigurationWithAFloor)
{
    struct Case {
        int64_t longPressMs;
        double delay;
    };
    // Delays below 0.25 s are raised to it: 100 ms and 0 ms both give 0.25 s, while 550 ms and
    // 1000 ms are used as given.
    for (const Case& c : {Case{100, 0.25}, Case{0, 0.25}, Case{250, 0.25}, Case{550, 0.55}, Case{1000, 1.0}}) {
        SCOPED_TRACE(c.longPressMs);
        setConfig([&](AppConfig& config) { config.longPressMs = c.longPressMs; });
        poster.clear();
        hid(0x0041);
        // Checks that nothing fires 5 ms before the expected delay and that the long press fires 5
        // ms after it.
        queue.advance(c.delay - 0.005);
        EXPECT_EQ(cmdReturns(), 0);
        queue.advance(0.01);
        EXPECT_EQ(cmdReturns(), 1);
        hid(0);
    }
}

TEST_F(LongPressTest, ReleaseUsesTheBindingAsItIsNow)
{
    hid(0x0041);
    // The long press is removed while the button is down: the release does not fire a short press.
    setBinding(ButtonBinding{"0x0041", "确认键 (OK)", "circle", combo(keyEscape), std::nullopt});
    hid(0);
    EXPECT_EQ(keyDowns(keyReturn), 0);
    EXPECT_EQ(keyDowns(keyEscape), 0);
    EXPECT_THAT(events(), ElementsAre("按下等待", "松开"));
}

TEST_F(LongPressTest, SecondButtonDuringWaitFiresPendingShortPressFirst)
{
    hid(0x0041);
    queue.advance(0.1);
    // A second button during the wait fires the pending short press first, then its own action. It
    // also cancels the long-press timer, so no command-return follows.
    hid(0x0043);
    EXPECT_EQ(keyDowns(keyReturn), 1);
    EXPECT_EQ(keyDowns(keyDownArrow), 1);
    EXPECT_THAT(events(), ElementsAre("按下等待", "松开单击", "按下触发"));
    queue.advance(1);
    EXPECT_EQ(cmdReturns(), 0);
}

TEST_F(ButtonRouterTest, RepeatableKeyRepeatsUntilReleased)
{
    hid(0x0042);
    // Repeat starts 0.36 s after the press: 0.359 s gives one stroke and 0.361 s gives two. Each
    // 0.085 s after that adds one more, so three steps make five.
    queue.advance(0.359);
    EXPECT_EQ(keyDowns(keyUpArrow), 1);
    queue.advance(0.002); // 0.361: first repeat
    EXPECT_EQ(keyDowns(keyUpArrow), 2);
    queue.advance(0.085 * 3); // three more
    EXPECT_EQ(keyDowns(keyUpArrow), 5);
    hid(0);
    queue.advance(1);
    EXPECT_EQ(keyDowns(keyUpArrow), 5);
    // Repeats leave no rows.
    EXPECT_THAT(events(), ElementsAre("按下触发", "松开"));
}

TEST_F(ButtonRouterTest, RepeatStopsAtOnceWhenAnotherKeyIsPressed)
{
    hid(0x0042);
    queue.advance(0.5);
    const int upsBefore = keyDowns(keyUpArrow);
    EXPECT_GE(upsBefore, 2);
    // Pressing another button stops the repeat at once, so the count of up strokes stays where it
    // was.
    hid(0x0041);
    queue.advance(2);
    EXPECT_EQ(keyDowns(keyUpArrow), upsBefore);
    EXPECT_EQ(keyDowns(keyReturn), 1);
}

TEST_F(ButtonRouterTest, LostReleaseIsReleasedAfterSixtySecondsOnSystemChannel)
{
    hid(0x0041);
    // A button still down after 60 s is released on the system channel, with "timeout" as its raw
    // text.
    queue.advance(59.9);
    EXPECT_EQ(router.activeCode(), "0x0041");
    queue.advance(0.2);
    EXPECT_EQ(router.activeCode(), std::nullopt);
    EXPECT_EQ(rows().back(), "system 0x0041 [timeout] 松开");
}

TEST_F(ButtonRouterTest, SafetyReleaseOfWaitingLongPressFiresShortPress)
{
    setBinding(ButtonBinding{"0x0041", "OK", "circle", combo(keyReturn), combo(keyEscape)});
    // 100000 ms is far beyond the 60 s safety release, so the safety release arrives while the
    // long press is still waiting. It then fires the short press.
    setConfig([](AppConfig& config) { config.longPressMs = 100000; }); // longer than the safety delay
    hid(0x0041);
    queue.advance(60.01);
    EXPECT_EQ(keyDowns(keyReturn), 1);
    EXPECT_EQ(vm.logs->front().event, "松开单击");
    EXPECT_EQ(vm.logs->front().rawHex, "timeout");
    EXPECT_EQ(vm.logs->front().channel, SignalChannel::system);
}

TEST_F(ButtonRouterTest, PausedPressIsLoggedOnlyAndArmsNoTimers)
{
    // While paused, a press is only logged: no action is posted and no timer is armed.
    setConfig([](AppConfig& config) { config.enabled = false; });
    hid(0x0042);
    EXPECT_EQ(keyDowns(keyUpArrow), 0);
    EXPECT_EQ(vm.logs->front().event, "按下（已暂停）");
    queue.advance(120);
    EXPECT_EQ(router.activeCode(), "0x0042"); // no safety release in the paused state
    hid(0);
    EXPECT_EQ(router.activeCode(), std::nullopt);
    // The release clears the active code but writes no row.
    EXPECT_THAT(events(), ElementsAre("按下（已暂停）")); // the release writes no row
    EXPECT_TRUE(poster.posted().empty());
}

TEST_F(ButtonRouterTest, MouseModeConsumesDirectionButtonsButNotTheToggleBinding)
{
    int toggles = 0;
    dispatcher.onToggleMouseMode = [&] { ++toggles; };
    setConfig([](AppConfig& config) { config.mouseModeEnabled = true; });
    // Up is bound to the mouse toggle: it toggles instead of moving the cursor.
    setBinding(ButtonBinding{"0x0042", "上方向键", "chevron", RemoteButtonCatalog::mouse(), std::nullopt});

    hid(0x0043);
    EXPECT_EQ(vm.logs->front().event, "飞鼠按下");
    EXPECT_EQ(vm.logs->front().actionSummary, "光标/点击/滚动");
    EXPECT_TRUE(dispatcher.isMouseLoopRunning());
    EXPECT_EQ(keyDowns(keyDownArrow), 0);
    hid(0);
    // The mouse loop runs only while the consumed button is down.
    EXPECT_FALSE(dispatcher.isMouseLoopRunning());
    EXPECT_THAT(events(), ElementsAre("飞鼠按下")); // the consumed release writes no row

    hid(0x0042);
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(vm.logs->front().event, "按下触发");
    hid(0);
}

TEST_F(ButtonRouterTest, MouseModeLeavesTheVoiceButtonAlone)
{
    setConfig([](AppConfig& config) { config.mouseModeEnabled = true; });
    setBinding(ButtonBinding{"voice", "语音键", "mic", combo(keyReturn), std::nullopt});
    // The voice button is not consumed by mouse mode, so its bound return key still fires.
    router.handleButtonDown("voice", "04 01", SignalChannel::atvv);
    EXPECT_EQ(keyDowns(keyReturn), 1);
    EXPECT_EQ(rows().back(), "atvv voice [04 01] 按下触发 | " + combo(keyReturn).summary());
    EXPECT_EQ(vm.lastSignalText.get(), "↓ 语音键 (voice · ATVV)");
}

TEST_F(ButtonRouterTest, ModifierHoldIsHeldUntilRelease)
{
    const MappedAction hold = withModifier(ActionKind::modifierHold, "fn");
    setBinding(ButtonBinding{"0x0041", "OK", "circle", hold, combo(keyEscape)});
    hid(0x0041);
    EXPECT_EQ(router.activeHoldAction(), hold);
    EXPECT_EQ(dispatcher.modifierState().held.count(ModifierName::fn), 1u);
    // A hold binding arms no long press, so the escape bound as its long press never fires.
    queue.advance(2); // no long press for a hold
    hid(0);
    EXPECT_TRUE(dispatcher.modifierState().held.empty());
    EXPECT_EQ(keyDowns(keyEscape), 0);
    EXPECT_THAT(events(), ElementsAre("按住开始", "按住松开"));
}

TEST_F(ButtonRouterTest, HoldStaysUntilNextReleaseWhenVoicePressReplacesActiveCode)
{
    const MappedAction hold = withModifier(ActionKind::modifierHold, "fn");
    setBinding(ButtonBinding{"0x0041", "OK", "circle", hold, std::nullopt});
    hid(0x0041);
    // The voice press takes over the active code, but the fn hold stays. The next release, here
    // the voice key's, lets it go and logs the hold-release row.
    router.handleButtonDown("voice", "04 01", SignalChannel::atvv);
    EXPECT_EQ(dispatcher.modifierState().held.count(ModifierName::fn), 1u);
    router.handleButtonUp("voice", "04 00", SignalChannel::atvv);
    EXPECT_TRUE(dispatcher.modifierState().held.empty());
    EXPECT_EQ(vm.logs->front().event, "按住松开");
}

TEST_F(ButtonRouterTest, RefusedActionWritesWarningAndRefreshesPermissions)
{
    // With posting refused, the press logs a warning and asks for one accessibility refresh, yet
    // the router keeps 0x0041 active as if the action had run.
    poster.setEffective(false);
    hid(0x0041);
    const std::string summary = combo(keyReturn).summary();
    EXPECT_EQ(vm.lastSignalText.get(), "⚠ 未发送 " + summary + "（需辅助功能权限）");
    EXPECT_EQ(rows().back(), "iohid 0x0041 [R1: 41 00] 未发送(缺权限) | 需开启辅助功能并重启 -> " + summary + " (!)");
    EXPECT_EQ(accessibilityRefreshes, 1);
    // The machine goes on as if the action had run.
    EXPECT_EQ(router.activeCode(), "0x0041");
    hid(0);
    EXPECT_EQ(vm.logs->front().event, "松开");
}

TEST_F(ButtonRouterTest, RefusedRepeatableActionArmsNoRepeat)
{
    poster.setEffective(false);
    hid(0x0042);
    // A refused repeatable press arms no repeat, so restoring posting afterwards produces no
    // strokes.
    poster.setEffective(true);
    queue.advance(1);
    EXPECT_EQ(keyDowns(keyUpArrow), 0);
}

TEST_F(ButtonRouterTest, UnboundCodeGetsAnEmptyBindingAndIsLogged)
{
    // An unknown code gets a binding appended with a generated label. Being empty, that binding
    // posts nothing.
    hid(0x0099);
    const auto& bindings = vm.config->bindings;
    ASSERT_EQ(bindings.back().code, "0x0099");
    EXPECT_EQ(bindings.back().label, "自定义按键 (0x0099)");
    EXPECT_EQ(vm.lastSignalText.get(), "↓ 自定义按键 (0x0099) (0x0099 · IOHID)");
    EXPECT_EQ(vm.logs->front().event, "按下触发");
    EXPECT_TRUE(poster.posted().empty());
}

TEST_F(ButtonRouterTest, HighlightLingersAfterRelease)
{
    hid(0x0041);
    hid(0);
    // The highlight lingers after release: it is still set at 0.17 s and has cleared by 0.19 s.
    queue.advance(0.17);
    EXPECT_EQ(vm.lastActiveCode.get(), "0x0041");
    queue.advance(0.02);
    EXPECT_EQ(vm.lastActiveCode.get(), std::nullopt);
}

TEST_F(ButtonRouterTest, HighlightStaysWhenTheSameButtonIsPressedAgain)
{
    hid(0x0041);
    hid(0);
    queue.advance(0.1);
    // Pressing again within the linger keeps the highlight, so the clear left over from the first
    // release does not remove it.
    hid(0x0041);
    queue.advance(0.2);
    EXPECT_EQ(vm.lastActiveCode.get(), "0x0041");
}

TEST_F(ButtonRouterTest, MicSelectionDecidesWhenPerformRuns)
{
    std::vector<TriggerRequest> seen;
    // When this hook is set, the router hands over the request instead of running it, and nothing
    // is posted until perform is called.
    router.micSelection = [&](const TriggerRequest& request) { seen.push_back(request); };
    hid(0x0041);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].code, "0x0041");
    EXPECT_EQ(seen[0].rawHex, "R1: 41 00");
    EXPECT_EQ(seen[0].channel, SignalChannel::iohid);
    EXPECT_EQ(seen[0].eventName, "按下触发");
    EXPECT_EQ(seen[0].statusPrefix, std::nullopt);
    EXPECT_TRUE(seen[0].allowRepeat);
    EXPECT_EQ(keyDowns(keyReturn), 0);
    router.perform(seen[0]);
    EXPECT_EQ(keyDowns(keyReturn), 1);
}

TEST_F(ButtonRouterTest, TimersDoNothingOnceTheRouterIsGone)
{
    auto other = std::make_unique<ButtonRouter>(queue, vm, dispatcher, scheduler);
    // The empty payload is allowed. 0x0042 is pressed and released, then 0x0043 is pressed, which
    // fires one down arrow.
    other->iohidUsageEvent(0x0042, 1, {});
    other->handleButtonUp("0x0042", "x", SignalChannel::iohid);
    other->iohidUsageEvent(0x0043, 1, {});
    other.reset();
    // Advancing past the 60 s safety delay after the router is destroyed posts nothing more, so
    // the down-arrow count stays at one.
    queue.advance(61);
    EXPECT_EQ(keyDowns(keyDownArrow), 1);
}

} // namespace
