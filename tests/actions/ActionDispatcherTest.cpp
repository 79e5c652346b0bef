/*
 * Tests ActionDispatcher against a simulated event poster, process launcher and workspace, with a
 * manually advanced main queue whose clock stamps each posted event. events() turns the record
 * into strings of time, kind, key and flags, and the tests compare those strings with exact
 * timetables. The cases cover modifiers shared by holds, combos, timed taps, double taps and
 * chords, and the order in which they are released. They also cover what happens when posting
 * permission is missing or withdrawn, or event creation fails, and the media and system tables on
 * both desktop flavours. Text chunking, shell commands and opening apps by path or bundle
 * identifier are tested as well.
 */
#include "actions/ActionDispatcher.h"

#include "core/ManualMainQueue.h"
#include "platform/sim/SimEventPoster.h"
#include "platform/sim/SimProcessLauncher.h"
#include "platform/sim/SimWorkspace.h"
#include "support/ActionBuilders.h"
#include "support/PostedEvents.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tovaro;
using namespace tovaro::test::actions;
using test::describe;
using testing::ElementsAre;
using testing::ElementsAreArray;
using Strings = std::vector<std::string>;

namespace {

const MappedAction holdCommand = withModifier(ActionKind::modifierHold, "command");

class ActionDispatcherTest : public testing::Test {
protected:
    // Each posted event becomes one string, starting with its time on the queue clock to three
    // decimals.
    Strings events() { return describe(poster.posted()); }
    // A default ModifierState, with nothing active, counted or held; comparing with it shows that
    // every modifier was released.
    ActionDispatcher::ModifierState idle() { return {}; }

    ManualMainQueue queue;
    SimEventPoster poster{queue.clock()};
    SimProcessLauncher launcher;
    // "/Users/tv" is the home directory used when openApp expands "~".
    SimWorkspace workspace{"/Users/tv"};
    ActionDispatcher dispatcher{poster, launcher, workspace, queue};
};

} // namespace

TEST_F(ActionDispatcherTest, HeldCommandPlusCommandCPressesCommandOnceAndCTakesItsFlags)
{
    dispatcher.beginHold(holdCommand);
    // The held modifier is already down, so the combo presses no other modifier; its key events
    // carry the same flags as that press, and ending the combo does not release the modifier the
    // hold still uses.
    EXPECT_TRUE(dispatcher.trigger(combo(8, {"command"})));
    EXPECT_THAT(
        events(), ElementsAre("0.000 mod 55 down 0x100108", "0.000 key 8 down 0x100108", "0.000 key 8 up 0x100108"));
    dispatcher.endHold(holdCommand);
    EXPECT_EQ(events().back(), "0.000 mod 55 up 0x100");
    // Four events: the modifier went up exactly once, and only when the hold ended.
    EXPECT_EQ(events().size(), 4u);
    EXPECT_EQ(dispatcher.modifierState(), idle());
}

TEST_F(ActionDispatcherTest, TheSameHoldTwicePressesOnceAndReleasesOnce)
{
    dispatcher.beginHold(holdCommand);
    dispatcher.beginHold(holdCommand);
    // A second beginHold of the same action leaves the count at 1, so one endHold is enough and
    // the second one posts nothing.
    EXPECT_EQ(dispatcher.modifierState().modifierCounts.at(ModifierName::command), 1);
    dispatcher.endHold(holdCommand);
    dispatcher.endHold(holdCommand);
    EXPECT_THAT(events(), ElementsAre("0.000 mod 55 down 0x100108", "0.000 mod 55 up 0x100"));
}

TEST_F(ActionDispatcherTest, HoldsIgnoreOtherKindsAndInvalidModifiers)
{
    // Each of these is ignored: a tap is not a hold, "hyper" and an absent name are no valid
    // modifier, and shift was never held.
    dispatcher.beginHold(withModifier(ActionKind::modifierTap, "command"));
    dispatcher.beginHold(withModifier(ActionKind::modifierHold, "hyper"));
    dispatcher.beginHold(withModifier(ActionKind::modifierHold, std::nullopt));
    dispatcher.endHold(withModifier(ActionKind::modifierHold, "shift")); // never held
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(dispatcher.modifierState(), idle());
}

TEST_F(ActionDispatcherTest, ReleaseAllHeldEarlyInADoubleTapCancelsTheLaterStepsAndReleasesOnce)
{
    EXPECT_TRUE(dispatcher.trigger(withModifier(ActionKind::doubleModifier, "option")));
    // The double tap presses at 0 and has its release due at 0.035. releaseAllHeld at 0.030
    // releases the key at once and cancels the release at 0.035 as well as the second press and
    // release, so exactly one up is posted.
    queue.advance(0.030);
    dispatcher.releaseAllHeld();
    queue.advance(1);
    EXPECT_THAT(events(), ElementsAre("0.000 mod 58 down 0x80120", "0.030 mod 58 up 0x100"));
    EXPECT_EQ(dispatcher.modifierState(), idle());
}

TEST_F(ActionDispatcherTest, ModifierStepsFollowTheirTimetables)
{
    struct Case {
        MappedAction action;
        Strings expected;
    };
    // Taps release after 45 ms and holds after 120 ms; double taps run at 0, 35, 115 and 155 ms. A
    // chord presses 25 ms apart, waits 35 ms and releases 25 ms apart in reverse order. An unknown
    // or absent name falls back to the key that the fn chord presses first. The five-name chord
    // skips "bogus" and the second "control", so three presses at 0, 25 and 50 ms lead to releases
    // at 85, 110 and 135 ms.
    const std::vector<Case> cases = {
        {withModifier(ActionKind::modifierTap, "rightCommand"),
            {"0.000 mod 54 down 0x100110", "0.045 mod 54 up 0x100"}},
        {withModifier(ActionKind::modifierTap, "nonsense"), {"0.000 mod 63 down 0x800100", "0.045 mod 63 up 0x100"}},
        {withModifier(ActionKind::modifierHold, std::nullopt), {"0.000 mod 63 down 0x800100", "0.120 mod 63 up 0x100"}},
        {withModifier(ActionKind::doubleModifier, std::nullopt),
            {"0.000 mod 58 down 0x80120", "0.035 mod 58 up 0x100", "0.115 mod 58 down 0x80120",
                "0.155 mod 58 up 0x100"}},
        {withModifier(ActionKind::doubleModifier, "rightOption"),
            {"0.000 mod 61 down 0x80140", "0.035 mod 61 up 0x100", "0.115 mod 61 down 0x80140",
                "0.155 mod 61 up 0x100"}},
        {chord({"fn", "shift"}),
            {"0.000 mod 63 down 0x800100", "0.025 mod 56 down 0x820102", "0.060 mod 56 up 0x800100",
                "0.085 mod 63 up 0x100"}},
        {chord({"control", "bogus", "option", "control", "command"}),
            {"0.000 mod 59 down 0x40101", "0.025 mod 58 down 0xC0121", "0.050 mod 55 down 0x1C0129",
                "0.085 mod 55 up 0xC0121", "0.110 mod 58 up 0x40101", "0.135 mod 59 up 0x100"}},
    };
    for (const auto& c : cases) {
        // Each case gets its own queue, poster and dispatcher, so its times start at 0 and no
        // state carries over from the case before.
        ManualMainQueue q;
        SimEventPoster p{q.clock()};
        ActionDispatcher d{p, launcher, workspace, q};
        EXPECT_TRUE(d.trigger(c.action)) << c.action.summary();
        q.advance(1);
        EXPECT_THAT(describe(p.posted()), ElementsAreArray(c.expected)) << c.action.summary();
        EXPECT_EQ(d.modifierState(), idle());
    }
}

TEST_F(ActionDispatcherTest, ChordWithoutAValidModifierIsNotPerformed)
{
    EXPECT_FALSE(dispatcher.trigger(chord({})));
    EXPECT_FALSE(dispatcher.trigger(chord({"hyper"})));
    MappedAction noList;
    noList.kind = ActionKind::modifierChord;
    // An empty list, a list of only invalid names and an absent list all fail, and even after a
    // second nothing is posted.
    EXPECT_FALSE(dispatcher.trigger(noList));
    queue.advance(1);
    EXPECT_TRUE(events().empty());
}

TEST_F(ActionDispatcherTest, KeyComboPressesValidModifiersOnceInOrderAndReleasesInReverse)
{
    // "bogus" is skipped and the second "shift" is not pressed again; the modifiers go down in
    // list order, each press carrying the flags gathered so far, and come up in reverse order.
    EXPECT_TRUE(dispatcher.trigger(combo(21, {"shift", "bogus", "shift", "command"})));
    EXPECT_THAT(events(),
        ElementsAre("0.000 mod 56 down 0x20102", "0.000 mod 55 down 0x12010A", "0.000 key 21 down 0x12010A",
            "0.000 key 21 up 0x12010A", "0.000 mod 55 up 0x20102", "0.000 mod 56 up 0x100"));
    EXPECT_EQ(dispatcher.modifierState(), idle());
}

TEST_F(ActionDispatcherTest, KeyComboWithoutModifiersCarriesOnlyTheNonCoalescedFlag)
{
    EXPECT_TRUE(dispatcher.trigger(combo(36)));
    EXPECT_THAT(events(), ElementsAre("0.000 key 36 down 0x100", "0.000 key 36 up 0x100"));
}

TEST_F(ActionDispatcherTest, KeyComboOverlappingAChordSharesTheModifier)
{
    dispatcher.trigger(chord({"fn", "shift"}));
    // The chord pressed its second key at 0.025, so at 0.030 both of its modifiers are down.
    queue.advance(0.030); // fn and shift are down
    dispatcher.trigger(combo(0, {"shift"}));
    queue.advance(1);
    // The combo uses the chord's shift without posting a press or release of its own, and its key
    // carries the chord's flags; the chord then releases on its own timetable at 0.060 and 0.085.
    EXPECT_THAT(events(),
        ElementsAre("0.000 mod 63 down 0x800100", "0.025 mod 56 down 0x820102", "0.030 key 0 down 0x820102",
            "0.030 key 0 up 0x820102", "0.060 mod 56 up 0x800100", "0.085 mod 63 up 0x100"));
}

TEST_F(ActionDispatcherTest, AModifierHeldByAnotherUserOutlivesTheStepsThatPressedItToo)
{
    dispatcher.beginHold(withModifier(ActionKind::modifierHold, "option"));
    // Option is already down for the hold, so the double tap's presses and releases only change
    // the count and post nothing.
    dispatcher.trigger(withModifier(ActionKind::doubleModifier, "option"));
    queue.advance(1);
    EXPECT_THAT(events(), ElementsAre("0.000 mod 58 down 0x80120"));
    // After every timed step has run, the count is back to the holder's 1, and the key is released
    // only when the hold ends, at 1.000.
    EXPECT_EQ(dispatcher.modifierState().modifierCounts.at(ModifierName::option), 1);
    dispatcher.endHold(withModifier(ActionKind::modifierHold, "option"));
    EXPECT_EQ(events().back(), "1.000 mod 58 up 0x100");
}

TEST_F(ActionDispatcherTest, ModifierKeysKeepTheSideOfEachModifier)
{
    using M = ModifierName;
    // No modifiers give empty keys. The keys come out in a fixed order that is not the order of
    // the input, and each modifier keeps its left or right key.
    EXPECT_TRUE(ActionDispatcher::modifierKeys({}).empty());
    std::vector<M> all{M::command, M::option, M::control, M::shift, M::fn, M::rightOption, M::rightCommand};
    EXPECT_EQ(ActionDispatcher::modifierKeys(all).keys(),
        (std::vector<Key>{
            Key::leftMeta, Key::rightMeta, Key::leftShift, Key::leftAlt, Key::rightAlt, Key::leftControl, Key::fn}));
    std::vector<M> right{M::rightOption};
    EXPECT_EQ(ActionDispatcher::modifierKeys(right), (ModifierKeys{Key::rightAlt}));
}

TEST_F(ActionDispatcherTest, ReleaseAllHeldReleasesFromLastToFirstWithTheRemainingFlags)
{
    dispatcher.beginHold(holdCommand);
    dispatcher.beginHold(withModifier(ActionKind::modifierHold, "shift"));
    poster.clear();
    dispatcher.releaseAllHeld();
    // Shift, held last, is released first and its up carries the flags of the modifier still down;
    // the last release carries none of them.
    EXPECT_THAT(events(), ElementsAre("0.000 mod 56 up 0x100108", "0.000 mod 55 up 0x100"));
    EXPECT_EQ(dispatcher.modifierState(), idle());
    // releaseAllHeld forgot the hold, so this endHold posts nothing.
    dispatcher.endHold(holdCommand); // no longer held: nothing more
    EXPECT_EQ(events().size(), 2u);
}

TEST_F(ActionDispatcherTest, DestroyingTheDispatcherReleasesItsKeysAndDropsPendingSteps)
{
    {
        // The hold and the tap's press are posted at once; destroying the dispatcher then releases
        // both, last pressed first.
        ActionDispatcher local{poster, launcher, workspace, queue};
        local.beginHold(holdCommand);
        local.trigger(withModifier(ActionKind::modifierTap, "control"));
    }
    // The tap's release would have been due at 0.045; advancing a second shows that it was dropped
    // along with the dispatcher.
    queue.advance(1);
    EXPECT_THAT(events(),
        ElementsAre("0.000 mod 55 down 0x100108", "0.000 mod 59 down 0x140109", "0.000 mod 59 up 0x100108",
            "0.000 mod 55 up 0x100"));
}

TEST_F(ActionDispatcherTest, WithoutPermissionPostingActionsReportFalseAndPostNothing)
{
    const std::vector<MappedAction> posting = {
        combo(8, {"command"}),
        withModifier(ActionKind::modifierTap, "fn"),
        withModifier(ActionKind::modifierHold, "fn"),
        withModifier(ActionKind::doubleModifier, "option"),
        chord({"fn", "shift"}),
        media("play_pause"),
        systemAction("spotlight"),
        withPayload(ActionKind::text, "hello"),
    };
    for (int which = 0; which < 2; ++which) {
        // The first pass has permission not granted but posting effective, the second the reverse;
        // either way hasEventPostPermission is false, every posting action returns false and
        // beginHold leaves no state.
        poster.setGranted(which != 0);
        poster.setEffective(which == 0);
        for (const auto& action : posting) EXPECT_FALSE(dispatcher.trigger(action)) << action.summary();
        dispatcher.beginHold(holdCommand);
        EXPECT_FALSE(dispatcher.hasEventPostPermission());
    }
    queue.advance(1);
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(dispatcher.modifierState(), idle());
}

TEST_F(ActionDispatcherTest, WithoutPermissionTheNonPostingActionsStillRun)
{
    // Without permission, each action that posts no event still returns true: none, the mouse-mode
    // toggle, display sleep through pmset, a shell command through zsh, and opening an app through
    // the workspace.
    poster.setGranted(false);
    int toggles = 0;
    dispatcher.onToggleMouseMode = [&] { ++toggles; };
    workspace.installApplication("com.example.notes", "/Applications/Notes.app");
    MappedAction toggle;
    toggle.kind = ActionKind::toggleMouseMode;
    EXPECT_TRUE(dispatcher.trigger(MappedAction::none()));
    EXPECT_TRUE(dispatcher.trigger(toggle));
    EXPECT_TRUE(dispatcher.trigger(systemAction("sleepDisplay")));
    EXPECT_TRUE(dispatcher.trigger(withPayload(ActionKind::shell, "say hi")));
    EXPECT_TRUE(dispatcher.trigger(withPayload(ActionKind::openApp, "com.example.notes")));
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(launcher.launches(),
        (std::vector<SimProcessLauncher::Launch>{
            {"/usr/bin/pmset", {"displaysleepnow"}},
            {"/bin/zsh", {"-lc", "say hi"}},
        }));
    EXPECT_EQ(workspace.requests().size(), 1u);
    EXPECT_TRUE(events().empty());
}

TEST_F(ActionDispatcherTest, ToggleMouseModeWithoutAHandlerStillSucceeds)
{
    MappedAction toggle;
    toggle.kind = ActionKind::toggleMouseMode;
    // With onToggleMouseMode unset, the toggle still reports success.
    EXPECT_TRUE(dispatcher.trigger(toggle));
}

TEST_F(ActionDispatcherTest, HoldReleasedAfterPermissionWasWithdrawnForgetsTheKeyWithoutPosting)
{
    dispatcher.beginHold(holdCommand);
    poster.setEffective(false);
    // With posting no longer effective, ending the hold posts no release, yet the dispatcher
    // forgets the key instead of keeping it active.
    dispatcher.endHold(holdCommand);
    EXPECT_THAT(events(), ElementsAre("0.000 mod 55 down 0x100108"));
    EXPECT_EQ(dispatcher.modifierState(), idle());
}

TEST_F(ActionDispatcherTest, PermissionWithdrawnDuringAComboNeverTakesAnotherHoldersCount)
{
    dispatcher.beginHold(holdCommand);
    // Permission is withdrawn from inside the callback, right after shift's press is posted, so
    // the combo stops halfway through its modifiers.
    poster.setOnPost([&](const SimEventPoster::Posted& p) {
        if (std::get<KeyStroke>(p.event).key == Key::leftShift) poster.setEffective(false);
    });
    dispatcher.trigger(combo(8, {"shift", "command"}));
    // Shift went down, then posting stopped: no key events, shift forgotten, command still held.
    EXPECT_THAT(events(), ElementsAre("0.000 mod 55 down 0x100108", "0.000 mod 56 down 0x12010A"));
    // Only the forgotten shift left the state; command keeps its count of 1 and stays held.
    auto state = dispatcher.modifierState();
    EXPECT_EQ(state.activeModifiers, std::vector<ModifierName>{ModifierName::command});
    EXPECT_EQ(state.modifierCounts.at(ModifierName::command), 1);
    EXPECT_EQ(state.held, std::set<ModifierName>{ModifierName::command});
}

TEST_F(ActionDispatcherTest, PermissionWithdrawnBetweenStepsDropsTheRestOfTheSequence)
{
    dispatcher.trigger(withModifier(ActionKind::doubleModifier, "fn"));
    // At 0.05 the first press and release have been posted; with the grant gone, the press at
    // 0.115 and the release at 0.155 are dropped.
    queue.advance(0.05);
    poster.setGranted(false);
    queue.advance(1);
    EXPECT_THAT(events(), ElementsAre("0.000 mod 63 down 0x800100", "0.035 mod 63 up 0x100"));
    EXPECT_EQ(dispatcher.modifierState(), idle());
}

TEST_F(ActionDispatcherTest, EventsThatCannotBeCreatedFailTheActionWithoutSideEffects)
{
    dispatcher.beginHold(holdCommand);
    poster.clear();
    // With event creation failing, each posting action returns false before posting anything, and
    // the command hold keeps its count.
    poster.setEventCreationFails(true);
    EXPECT_FALSE(dispatcher.trigger(combo(8, {"shift"})));
    EXPECT_FALSE(dispatcher.trigger(media("mute")));
    EXPECT_FALSE(dispatcher.trigger(systemAction("appSwitch")));
    EXPECT_FALSE(dispatcher.trigger(withPayload(ActionKind::text, "abc")));
    EXPECT_TRUE(events().empty());
    auto state = dispatcher.modifierState();
    EXPECT_EQ(state.activeModifiers, std::vector<ModifierName>{ModifierName::command});
    EXPECT_EQ(state.modifierCounts.at(ModifierName::command), 1);
}

TEST_F(ActionDispatcherTest, KeyComboWithoutAKeyCodeIsNotPerformed)
{
    MappedAction a = combo(0, {"command"});
    // Without a key code, a combo fails even though it has a valid modifier.
    a.keyCode.reset();
    EXPECT_FALSE(dispatcher.trigger(a));
    EXPECT_TRUE(events().empty());
}

TEST_F(ActionDispatcherTest, MediaKeysPostPressAndReleaseOfTheirKeyType)
{
    const std::vector<std::pair<std::string, int>> keys
        = {{"volume_up", 0}, {"volume_down", 1}, {"mute", 7}, {"play_pause", 16}, {"next", 17}, {"previous", 18}};
    for (const auto& [raw, type] : keys) {
        poster.clear();
        EXPECT_TRUE(dispatcher.trigger(media(raw))) << raw;
        char press[32], release[32];
        // The expected descriptions are built from the key type: press (type << 16) | 0xA00 and
        // release (type << 16) | 0xB00, so mute, type 7, gives 0x70A00 and then 0x70B00.
        std::snprintf(press, sizeof press, "0.000 media 0x%X", (type << 16) | 0xA00);
        std::snprintf(release, sizeof release, "0.000 media 0x%X", (type << 16) | 0xB00);
        EXPECT_THAT(events(), ElementsAre(press, release)) << raw;
    }
    EXPECT_FALSE(dispatcher.trigger(media("playPause"))); // the case name is not the raw value
    MappedAction noKey;
    noKey.kind = ActionKind::media;
    // A media action with no key fails.
    EXPECT_FALSE(dispatcher.trigger(noKey));
}

TEST_F(ActionDispatcherTest, SystemActionsPostTheirShortcuts)
{
    // Shortcuts on the default desktop flavour: modifiers go down in order, the key is pressed and
    // released, then the modifiers come up in reverse, each with the flags then in effect.
    const std::vector<std::pair<std::string, Strings>> cases = {
        {"spotlight", {"mod 55 down 0x100108", "key 49 down 0x100108", "key 49 up 0x100108", "mod 55 up 0x100"}},
        {"missionControl", {"mod 59 down 0x40101", "key 126 down 0x40101", "key 126 up 0x40101", "mod 59 up 0x100"}},
        {"showDesktop", {"key 103 down 0x100", "key 103 up 0x100"}},
        {"appSwitch", {"mod 55 down 0x100108", "key 48 down 0x100108", "key 48 up 0x100108", "mod 55 up 0x100"}},
        {"lockScreen",
            {"mod 59 down 0x40101", "mod 55 down 0x140109", "key 12 down 0x140109", "key 12 up 0x140109",
                "mod 55 up 0x40101", "mod 59 up 0x100"}},
        {"screenshotArea",
            {"mod 56 down 0x20102", "mod 55 down 0x12010A", "key 21 down 0x12010A", "key 21 up 0x12010A",
                "mod 55 up 0x20102", "mod 56 up 0x100"}},
    };
    for (const auto& [name, expected] : cases) {
        poster.clear();
        EXPECT_TRUE(dispatcher.trigger(systemAction(name))) << name;
        Strings withTime;
        for (const auto& e : expected) withTime.push_back("0.000 " + e);
        EXPECT_THAT(events(), ElementsAreArray(withTime)) << name;
    }
    // An unknown system action and a system action with no name fail, and none of these shortcuts
    // launches a program.
    EXPECT_FALSE(dispatcher.trigger(systemAction("launchpad")));
    MappedAction none;
    none.kind = ActionKind::system;
    EXPECT_FALSE(dispatcher.trigger(none));
    EXPECT_TRUE(launcher.launches().empty());
}

TEST_F(ActionDispatcherTest, OnLinuxDesktopsSystemActionsPostLinuxShortcutsOrRunPrograms)
{
    // On the Linux desktop flavour some system actions post other shortcuts, and lockScreen and
    // sleepDisplay launch programs instead.
    ActionDispatcher linuxDispatcher{poster, launcher, workspace, queue, DesktopFlavour::linuxDesktop};
    struct Case {
        std::string name;
        Strings events;
        std::vector<SimProcessLauncher::Launch> launches;
    };
    const std::vector<Case> cases = {
        {"spotlight", {"key 55 down 0x100", "key 55 up 0x100"}, {}},
        {"missionControl", {"mod 55 down 0x100108", "key 13 down 0x100108", "key 13 up 0x100108", "mod 55 up 0x100"},
            {}},
        {"showDesktop", {"mod 55 down 0x100108", "key 2 down 0x100108", "key 2 up 0x100108", "mod 55 up 0x100"}, {}},
        {"appSwitch", {"mod 58 down 0x80120", "key 48 down 0x80120", "key 48 up 0x80120", "mod 58 up 0x100"}, {}},
        {"lockScreen", {}, {{"/usr/bin/loginctl", {"lock-session"}}}},
        {"screenshotArea", {"key 105 down 0x100", "key 105 up 0x100"}, {}},
        {"sleepDisplay", {}, {{"/usr/bin/xset", {"dpms", "force", "off"}}}},
    };
    for (const Case& c : cases) {
        poster.clear();
        const auto launchesBefore = launcher.launches().size();
        EXPECT_TRUE(linuxDispatcher.trigger(systemAction(c.name))) << c.name;
        Strings withTime;
        for (const auto& e : c.events) withTime.push_back("0.000 " + e);
        EXPECT_THAT(events(), ElementsAreArray(withTime)) << c.name;
        const auto launches = launcher.launches();
        // Only the launches added by this case are compared, by slicing after the count taken
        // before it.
        EXPECT_EQ(std::vector<SimProcessLauncher::Launch>(launches.begin() + long(launchesBefore), launches.end()),
            c.launches)
            << c.name;
    }
}

TEST_F(ActionDispatcherTest, OnLinuxDesktopsTheProgramActionsRunWithoutPermissionAndTheShortcutsDoNot)
{
    ActionDispatcher linuxDispatcher{poster, launcher, workspace, queue, DesktopFlavour::linuxDesktop};
    // Actions that launch programs succeed without permission, and those that post shortcuts fail;
    // so there are exactly two launches and no events.
    poster.setEffective(false);
    EXPECT_TRUE(linuxDispatcher.trigger(systemAction("lockScreen")));
    EXPECT_TRUE(linuxDispatcher.trigger(systemAction("sleepDisplay")));
    EXPECT_FALSE(linuxDispatcher.trigger(systemAction("spotlight")));
    EXPECT_FALSE(linuxDispatcher.trigger(systemAction("screenshotArea")));
    EXPECT_EQ(launcher.launches().size(), 2u);
    EXPECT_TRUE(events().empty());
}

TEST_F(ActionDispatcherTest, ChunkUTF16NeverSplitsASurrogatePair)
{
    // The emoji takes two UTF-16 units, a surrogate pair.
    const std::u16string emoji = u"\U0001F600";
    struct Case {
        std::u16string text;
        int maxUnits;
        std::vector<size_t> sizes;
    };
    // 45 units at 20 give 20, 20 and 5. With 19 'a', the pair would straddle the limit, so the
    // chunk stops at 19 and the pair starts the next one; 18 'a' plus the pair fit into exactly
    // 20. A limit of 0 or below acts like 1 unit, but a chunk grows to 2 to keep a pair whole, and
    // input that is empty gives no chunks.
    const std::vector<Case> cases = {
        {std::u16string(45, u'a'), 20, {20, 20, 5}},
        {std::u16string(19, u'a') + emoji, 20, {19, 2}},
        {std::u16string(19, u'a') + emoji + u"bc", 20, {19, 4}},
        {std::u16string(18, u'a') + emoji, 20, {20}},
        {u"", 20, {}},
        {u"ab" + emoji, 0, {1, 1, 2}},
        {emoji + emoji, -3, {2, 2}},
        {emoji + u"x", 1, {2, 1}},
        {u"abc", 3, {3}},
    };
    for (const auto& c : cases) {
        auto chunks = ActionDispatcher::chunkUTF16(std::u16string_view(c.text), c.maxUnits);
        std::vector<size_t> sizes;
        std::u16string joined;
        for (const auto& chunk : chunks) {
            sizes.push_back(chunk.size());
            joined += chunk;
        }
        EXPECT_EQ(sizes, c.sizes) << text::fromUTF16(c.text) << " / " << c.maxUnits;
        // Joining the chunks gives back the input, so no unit is lost or repeated.
        EXPECT_EQ(joined, c.text);
    }
    // The UTF-8 overload counts UTF-16 units and not bytes: "é" is two bytes but one unit, so "hé"
    // fills a chunk of 2.
    EXPECT_EQ(
        ActionDispatcher::chunkUTF16(std::string_view("héllo"), 2), (std::vector<std::u16string>{u"hé", u"ll", u"o"}));
}

TEST_F(ActionDispatcherTest, TextIsTypedInChunksOfTwentyUnits)
{
    std::string text = std::string(19, 'a') + "\U0001F600";
    // The 21 units split into 19 and 2 as chunkUTF16 does; the text is typed as text events, with
    // no key strokes.
    EXPECT_TRUE(dispatcher.trigger(withPayload(ActionKind::text, text)));
    EXPECT_EQ(poster.typedTexts(),
        (std::vector<TypedText>{TypedText{std::u16string(19, u'a'), {}}, TypedText{u"\U0001F600", {}}}));
    EXPECT_TRUE(poster.keyStrokes().empty());
}

TEST_F(ActionDispatcherTest, TextTypesBlanksUntrimmedButNeedsSomething)
{
    // Whitespace-only text is typed as it stands, while empty or absent text fails.
    EXPECT_TRUE(dispatcher.trigger(withPayload(ActionKind::text, "  \n ")));
    EXPECT_THAT(events(), ElementsAre("0.000 text \"  \n \""));
    EXPECT_FALSE(dispatcher.trigger(withPayload(ActionKind::text, "")));
    EXPECT_FALSE(dispatcher.trigger(withPayload(ActionKind::text, std::nullopt)));
}

TEST_F(ActionDispatcherTest, TypedTextCarriesTheModifiersOthersHold)
{
    dispatcher.beginHold(withModifier(ActionKind::modifierHold, "shift"));
    dispatcher.trigger(withPayload(ActionKind::text, "x"));
    // Typed text carries the modifiers that holds keep down.
    EXPECT_EQ(poster.typedTexts().at(0).modifiers, (ModifierKeys{Key::leftShift}));
}

TEST_F(ActionDispatcherTest, ShellRunsTheTrimmedCommandAndRefusesABlankOne)
{
    // The command is trimmed of surrounding whitespace, newline included, and passed whole as the
    // single argument after -lc; blank or absent commands fail and launch nothing.
    EXPECT_TRUE(dispatcher.trigger(withPayload(ActionKind::shell, "  open -a 'Notes' ; echo \"$HOME\"\n")));
    EXPECT_FALSE(dispatcher.trigger(withPayload(ActionKind::shell, " \t\n")));
    EXPECT_FALSE(dispatcher.trigger(withPayload(ActionKind::shell, std::nullopt)));
    EXPECT_EQ(launcher.launches(),
        (std::vector<SimProcessLauncher::Launch>{{"/bin/zsh", {"-lc", "open -a 'Notes' ; echo \"$HOME\""}}}));
}

TEST_F(ActionDispatcherTest, OpenAppFindsAPathOrABundleIdentifier)
{
    // Paths opened by openApp must exist in the workspace, so the case table works with these
    // files and the one installed bundle identifier.
    workspace.addFile("/Applications/Calculator.app");
    workspace.addFile("/Users/tv/Apps/Tool.app");
    workspace.addFile("/Users/tv");
    workspace.installApplication("com.example.mail", "/System/Applications/Mail.app");
    struct Case {
        std::optional<std::string> payload;
        std::optional<std::string> opened;
    };
    // The payload is trimmed; "~" and "~/…" expand with the home directory, but "~other" does not
    // expand and fails. An existing path is opened as it stands, and a payload that is no path is
    // looked up as a bundle identifier. A missing path, an unknown identifier, a blank payload or
    // an absent payload fails.
    const std::vector<Case> cases = {
        {" /Applications/Calculator.app\n", "/Applications/Calculator.app"},
        {"~/Apps/Tool.app", "/Users/tv/Apps/Tool.app"},
        {"~", "/Users/tv"},
        {"com.example.mail", "/System/Applications/Mail.app"},
        {"com.example.missing", std::nullopt},
        {"/Applications/Missing.app", std::nullopt},
        {"~other/Apps/Tool.app", std::nullopt},
        {"   ", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        size_t before = workspace.requests().size();
        // The result equals whether something was opened, and a request is added only on success.
        EXPECT_EQ(dispatcher.trigger(withPayload(ActionKind::openApp, c.payload)), c.opened.has_value())
            << c.payload.value_or("<absent>");
        if (c.opened) {
            ASSERT_EQ(workspace.requests().size(), before + 1);
            EXPECT_EQ(workspace.requests().back(), (SimWorkspace::Request{"app", *c.opened}));
        } else {
            EXPECT_EQ(workspace.requests().size(), before);
        }
    }
}
