// The X11 poster driving an X server of the test's own, with an X client that records what an
// application would see.
#include "platform/linux/X11EventPoster.h"

#include "actions/ActionDispatcher.h"
#include "core/ManualMainQueue.h"
#include "model/MediaAction.h"
#include "platform/linux/LinuxInputTexts.h"
#include "platform/linux/LinuxKeyTable.h"
#include "platform/sim/SimProcessLauncher.h"
#include "platform/sim/SimWorkspace.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/PrivateXServer.h"
#include "support/XRecorder.h"

using namespace tovaro;
using test::PrivateXServer;
using test::XRecorder;
using testing::ElementsAre;
using testing::ElementsAreArray;
using Strings = std::vector<std::string>;

namespace {

// Makes a keyCombo action; in the cases below code 8 arrives as c, 126 as Up and 36 as Return.
MappedAction combo(uint16_t keyCode, std::vector<std::string> modifiers)
{
    return MappedAction{.kind = ActionKind::keyCombo, .keyCode = keyCode, .modifiers = std::move(modifiers)};
}

// Makes a text action for the dispatcher to type.
MappedAction typing(std::string text)
{
    return MappedAction{.kind = ActionKind::text, .payload = std::move(text)};
}

// Each test gets its own private X server, a recording client on it, and a poster and dispatcher
// driving it. SetUp stops the test if the server, the recorder or the poster connection is
// missing. The poster is given the queue so its timed restore of the keyboard map runs only when a
// test advances it.
class X11EventPosterTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isRunning()) << server.error();
        recorder = std::make_unique<XRecorder>(server.display());
        ASSERT_TRUE(recorder->isOpen());
        poster = std::make_unique<X11EventPoster>(server.display(), &queue);
        ASSERT_TRUE(poster->isConnected()) << poster->failure();
        poster->onWarning = [this](const std::string& message) { warnings.push_back(message); };
        dispatcher
            = std::make_unique<ActionDispatcher>(*poster, launcher, workspace, queue, DesktopFlavour::linuxDesktop);
    }
    // Everything that talks to the server is removed here, while the server member still exists;
    // the server member goes with the fixture afterwards.
    void TearDown() override
    {
        dispatcher.reset();
        poster.reset();
        recorder.reset();
    }

    // What the recording client saw of everything posted so far.
    Strings seen()
    {
        // Syncs the poster first so what it sent has reached the server before the recorder's view
        // is taken.
        poster->sync();
        return recorder->take();
    }
    std::string typed()
    {
        poster->sync();
        return recorder->typed();
    }

    // Declared first, so the server is built before the clients that connect to it.
    PrivateXServer server;
    std::unique_ptr<XRecorder> recorder;
    ManualMainQueue queue;
    SimProcessLauncher launcher;
    SimWorkspace workspace;
    std::unique_ptr<X11EventPoster> poster;
    std::unique_ptr<ActionDispatcher> dispatcher;
    Strings warnings;
};

} // namespace

// Each press is recorded with the modifier state of the keys already down. c arrives with Mod4
// because Super_L is held, and with Shift held the keysym of the key is C.
TEST_F(X11EventPosterTest, KeyCombinationsArriveWithTheirModifierState)
{
    struct Case {
        MappedAction action;
        Strings seen;
    };
    const std::vector<Case> cases{
        {combo(8, {"command"}), {"press Super_L", "press c Mod4", "release c", "release Super_L"}},
        {combo(8, {"shift", "control"}),
            {"press Shift_L", "press Control_L Shift", "press C Shift+Control", "release C", "release Control_L",
                "release Shift_L"}},
        {combo(126, {"option", "rightCommand"}),
            {"press Alt_L", "press Super_R Mod1", "press Up Mod1+Mod4", "release Up", "release Super_R",
                "release Alt_L"}},
        {combo(36, {"rightOption"}), {"press Alt_R", "press Return Mod1", "release Return", "release Alt_R"}},
        {MappedAction{.kind = ActionKind::system, .systemAction = "appSwitch"},
            {"press Alt_L", "press Tab Mod1", "release Tab", "release Alt_L"}},
        {MappedAction{.kind = ActionKind::system, .systemAction = "screenshotArea"}, {"press Print", "release Print"}},
    };
    // trigger must succeed for every case. seen() drains the recorder, so each case is compared
    // only with its own events.
    for (const Case& c : cases) {
        EXPECT_TRUE(dispatcher->trigger(c.action)) << c.action.summary();
        EXPECT_THAT(seen(), ElementsAreArray(c.seen)) << c.action.summary();
    }
    EXPECT_TRUE(warnings.empty());
}

TEST_F(X11EventPosterTest, EveryKeyOfTheTableArrivesAsItsKeysymOnItsEvdevKeycode)
{
    // Every key of the table that has an evdev code is pressed and released on its own. The test
    // then reads the recorder's events directly, not through seen().
    for (const auto& row : LinuxKeyTable::keys()) {
        if (!row.evdevCode) continue;
        poster->post(KeyStroke{row.key, true, {}});
        poster->post(KeyStroke{row.key, false, {}});
        poster->sync();
        // Non-empty when the poster had to bind the keysym to a spare keycode for this key.
        const bool bound = !poster->boundKeycodes().empty();
        XSync(recorder->display(), False);
        std::vector<std::pair<unsigned, KeySym>> presses;
        while (XPending(recorder->display()) > 0) {
            XEvent event;
            XNextEvent(recorder->display(), &event);
            // Refreshing on MappingNotify updates the recorder's cached keyboard map. Otherwise
            // XLookupKeysym would not see a keysym the poster has just bound.
            if (event.type == MappingNotify) XRefreshKeyboardMapping(&event.xmapping);
            if (event.type == KeyPress) presses.emplace_back(event.xkey.keycode, XLookupKeysym(&event.xkey, 0));
        }
        ASSERT_EQ(presses.size(), 1u) << int(row.key);
        // Keypad digits are the shifted (Num Lock) symbols of their keys.
        const KeySym plain = XkbKeycodeToKeysym(recorder->display(), static_cast<KeyCode>(presses[0].first), 0, 0);
        const KeySym shifted = XkbKeycodeToKeysym(recorder->display(), static_cast<KeyCode>(presses[0].first), 0, 1);
        EXPECT_TRUE(plain == row.keysym || shifted == row.keysym || bound) << int(row.key);
        // An evdev server puts each key at its input code + 8; a keysym the US map has not is bound
        // to a spare keycode, and the JIS Ro key types the backslash of the ANSI key.
        if (!bound && row.key != Key::ro) {
            EXPECT_EQ(presses[0].first, row.evdevCode + 8u) << int(row.key);
        }
        // Advancing by the restore delay lets the poster unbind before the next key, so bound
        // reflects this key alone. It also leaves nothing bound at the end.
        queue.advance(X11EventPoster::restoreDelay);
    }
    EXPECT_TRUE(poster->boundKeycodes().empty());
}

TEST_F(X11EventPosterTest, MediaKeysArriveAsTheirXF86Keysyms)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"play_pause", "XF86AudioPlay"},
        {"next", "XF86AudioNext"},
        {"previous", "XF86AudioPrev"},
        {"volume_up", "XF86AudioRaiseVolume"},
        {"volume_down", "XF86AudioLowerVolume"},
        {"mute", "XF86AudioMute"},
    };
    // One case per media action, so a new action without a case here fails this count.
    ASSERT_EQ(cases.size(), allCases<MediaAction>().size());
    for (const auto& [raw, keysym] : cases) {
        EXPECT_TRUE(dispatcher->trigger(MappedAction{.kind = ActionKind::media, .mediaKey = raw}));
        EXPECT_THAT(seen(), ElementsAre("press " + keysym, "release " + keysym)) << raw;
    }
}

TEST_F(X11EventPosterTest, ChineseTextIsTypedThroughSpareKeycodesAndTheMapIsRestoredAfterwards)
{
    // The five distinct characters, the fullwidth comma among them, have no keys in the map, so
    // each one takes a spare keycode.
    EXPECT_TRUE(dispatcher->trigger(typing("你好，世界")));
    EXPECT_EQ(typed(), "你好，世界");
    const auto bound = poster->boundKeycodes();
    EXPECT_EQ(bound.size(), 5u);
    for (unsigned keycode : bound) EXPECT_FALSE(recorder->keysymsOf(keycode).empty()) << keycode;

    // Typing again within the delay reuses the bindings.
    EXPECT_TRUE(dispatcher->trigger(typing("世界")));
    EXPECT_EQ(typed(), "世界");
    EXPECT_EQ(poster->boundKeycodes().size(), 5u);

    // Once the restore delay has passed, the bindings are removed. The keycodes that held them
    // carry no keysyms again, and no key is left down.
    queue.advance(X11EventPoster::restoreDelay);
    poster->sync();
    EXPECT_TRUE(poster->boundKeycodes().empty());
    for (unsigned keycode : bound) EXPECT_TRUE(recorder->keysymsOf(keycode).empty()) << keycode;
    EXPECT_TRUE(recorder->keysDown().empty());
}

TEST_F(X11EventPosterTest, TextTheMapHasIsTypedWithItsKeysAndShift)
{
    EXPECT_TRUE(dispatcher->trigger(typing("Hello, World!\n~é")));
    // The newline is typed as well. The text must come out exactly as given.
    EXPECT_EQ(typed(), "Hello, World!\n~é");
    // Only é is not in the US map.
    EXPECT_EQ(poster->boundKeycodes().size(), 1u);
}

TEST_F(X11EventPosterTest, MoreDistinctCharactersThanSpareKeycodesReuseTheLeastRecentlyUsed)
{
    // A client that reads promptly sees each character; the bindings are given away oldest first.
    std::u32string characters;
    // Forty consecutive code points starting from 一, more than the spare keycodes available, as
    // the count check at the end shows.
    for (char32_t c = U'一'; characters.size() < 40; ++c) characters += c;
    std::string expected, got;
    for (char32_t c : characters) {
        std::string one;
        text::appendUTF8(one, c);
        expected += one;
        // Typed one character at a time and read after each one, because a binding given away
        // later would otherwise change what an earlier key means to the reader.
        ASSERT_TRUE(poster->typeText(text::toUTF16(one)));
        got += typed();
    }
    EXPECT_EQ(got, expected);
    EXPECT_LT(poster->boundKeycodes().size(), characters.size());
}

TEST_F(X11EventPosterTest, ThePointerMovesAbsolutelyAndClicksAndScrollsArrive)
{
    // The recorder moves the pointer elsewhere first, so the poster's absolute move has to take it
    // to the new place.
    recorder->warpPointer(10, 10);
    // Positions are rounded: 100.4 and 200.6 arrive as 100,201.
    poster->post(PointerEvent{PointerEvent::Kind::move, {100.4, 200.6}, 0});
    EXPECT_THAT(seen(), ElementsAre("motion 100,201"));
    EXPECT_EQ(poster->cursorPosition(), (ScreenPoint{100, 201}));

    // Air-mouse mode: OK and Back click at the cursor, the volume buttons scroll four lines.
    dispatcher->handleMouseModePress("0x0041");
    EXPECT_THAT(seen(), ElementsAre("buttonPress 1", "buttonRelease 1"));
    dispatcher->handleMouseModePress("0x0224");
    EXPECT_THAT(seen(), ElementsAre("buttonPress 3", "buttonRelease 3"));
    Strings up, down;
    for (int i = 0; i < 4; ++i) {
        up.insert(up.end(), {"buttonPress 4", "buttonRelease 4"});
        down.insert(down.end(), {"buttonPress 5", "buttonRelease 5"});
    }
    dispatcher->handleMouseModePress("0x00E9");
    EXPECT_THAT(seen(), ElementsAreArray(up));
    dispatcher->handleMouseModePress("0x00EA");
    EXPECT_THAT(seen(), ElementsAreArray(down));

    // The cursor loop reads the real position each tick and moves on from there.
    dispatcher->handleMouseModePress("0x0043");
    queue.advance(0.02);
    dispatcher->handleMouseModeRelease("0x0043");
    EXPECT_THAT(seen(), ElementsAre("motion 100,207", "motion 100,213"));
}

TEST_F(X11EventPosterTest, FnArrivesAsNothingAndWarnsOnce)
{
    for (int i = 0; i < 2; ++i) {
        // Fn is tapped twice, with the queue advanced each time. Only one warning is expected
        // across both.
        dispatcher->trigger(MappedAction{.kind = ActionKind::modifierTap, .modifier = "fn"});
        queue.advance(0.1);
    }
    // A configured code that names no key is not an action that can be performed.
    EXPECT_FALSE(dispatcher->trigger(combo(52, {})));
    EXPECT_TRUE(seen().empty());
    EXPECT_THAT(warnings, ElementsAre(std::string(linuxInputTexts::fnHasNoKey)));
}

TEST_F(X11EventPosterTest, AfterStopNoKeyOrButtonStaysDownAndTheMapIsRestored)
{
    // Command, Shift and F17 are held, three keys in all, along with both buttons. F17 needs a
    // spare keycode, which gives the one binding checked below.
    dispatcher->beginHold(MappedAction{.kind = ActionKind::modifierHold, .modifier = "command"});
    poster->post(KeyStroke{Key::leftShift, true, {}});
    poster->post(KeyStroke{Key::f17, true, {}}); // not in the map, bound for the moment
    poster->post(PointerEvent{PointerEvent::Kind::leftDown, {50, 60}, 1});
    poster->post(PointerEvent{PointerEvent::Kind::rightDown, {50, 60}, 1});
    poster->sync();
    const auto bound = poster->boundKeycodes();
    ASSERT_EQ(bound.size(), 1u);
    EXPECT_EQ(recorder->keysDown().size(), 3u);
    EXPECT_TRUE(recorder->anyButtonDown());

    // stop() releases every key and button in the server and removes the binding. It also drops
    // the connection, after which the dispatcher cannot perform anything.
    poster->stop();
    EXPECT_TRUE(recorder->keysDown().empty());
    EXPECT_FALSE(recorder->anyButtonDown());
    EXPECT_TRUE(recorder->keysymsOf(bound[0]).empty());
    EXPECT_FALSE(poster->isConnected());
    EXPECT_FALSE(poster->isReady());
    EXPECT_FALSE(dispatcher->trigger(combo(0, {})));
    // Stopping again after the connection is gone must still return normally.
    poster->stop();
}

TEST(X11EventPoster, WithoutAServerThePosterCannotPost)
{
    // A display name that no server answers, so the poster starts unconnected.
    X11EventPoster poster(":2147483");
    EXPECT_FALSE(poster.isConnected());
    EXPECT_EQ(poster.access(), EventAccess{});
    EXPECT_EQ(poster.failure(), "cannot open display \":2147483\"");
    EXPECT_FALSE(poster.isReady());
    EXPECT_FALSE(poster.cursorPosition());
    // typeText reports failure without a connection.
    EXPECT_FALSE(poster.typeText(u"a"));
    poster.stop();
}
