/*
 * Checks the uinput poster against a fake uinput device, both on its own and behind an
 * ActionDispatcher set up for a Linux desktop. Frames come back from the fake as one string per
 * frame, such as "KEY_C:1 SYN": its records in order, separated by spaces and ending in SYN. Rig
 * builds the fake first and can tell it to refuse requests before the poster issues them. It then
 * builds the poster and collects the poster's warnings in a vector. The tests cover how the device
 * is set up and what happens when setup is refused. They also cover how dispatcher actions turn
 * into frames, how absolute pointer positions become relative moves, and how held keys and buttons
 * are released on stop or destruction.
 */
#include "platform/linux/UinputEventPoster.h"

#include "actions/ActionDispatcher.h"
#include "core/ManualMainQueue.h"
#include "platform/linux/LinuxInputTexts.h"
#include "platform/linux/LinuxKeyTable.h"
#include "platform/sim/SimProcessLauncher.h"
#include "platform/sim/SimWorkspace.h"
#include "support/FakeUinput.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

using namespace tovaro;
using test::FakeUinput;
using testing::ElementsAre;
using testing::ElementsAreArray;
using Strings = std::vector<std::string>;

namespace {

// Makes a keyCombo action from a configured code and modifier names; in the cases below code 8
// comes out as KEY_C, 36 as KEY_ENTER and 126 as KEY_UP.
MappedAction combo(uint16_t keyCode, std::vector<std::string> modifiers)
{
    return MappedAction{.kind = ActionKind::keyCombo, .keyCode = keyCode, .modifiers = std::move(modifiers)};
}

// Makes a text action whose payload the dispatcher types.
MappedAction typing(std::string text)
{
    return MappedAction{.kind = ActionKind::text, .payload = std::move(text)};
}

// The frames of tapping keys: each key goes down and up in a frame of its own.
Strings taps(std::initializer_list<const char*> keys)
{
    // For example, taps({"KEY_H"}) gives {"KEY_H:1 SYN", "KEY_H:0 SYN"}.
    Strings out;
    for (const char* key : keys) {
        out.push_back(std::string(key) + ":1 SYN");
        out.push_back(std::string(key) + ":0 SYN");
    }
    return out;
}

// Concatenates the expected frame lists in the order given.
Strings joined(std::initializer_list<Strings> parts)
{
    Strings out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A poster on a fake device, with the dispatcher of a Linux desktop in front of it.
struct Rig {
    // prepare runs on the fake before takeDevice and before the poster exists, so any refusal is
    // in place when the poster sends its setup requests.
    explicit Rig(std::function<void(FakeUinput&)> prepare = {})
    {
        if (prepare) prepare(device);
        poster = std::make_unique<UinputEventPoster>(device.takeDevice(), device.control());
        poster->onWarning = [this](const std::string& message) { warnings.push_back(message); };
        dispatcher
            = std::make_unique<ActionDispatcher>(*poster, launcher, workspace, queue, DesktopFlavour::linuxDesktop);
    }
    // The dispatcher is reset before any other member goes, because it was built with references
    // to the poster, launcher, workspace and queue.
    ~Rig() { dispatcher.reset(); }

    // Declared first so it is destroyed last: the poster still writes release frames and a destroy
    // request to it when it is torn down.
    FakeUinput device;
    ManualMainQueue queue;
    SimProcessLauncher launcher;
    SimWorkspace workspace;
    std::unique_ptr<UinputEventPoster> poster;
    std::unique_ptr<ActionDispatcher> dispatcher;
    Strings warnings;
};

// Request values compare as a pair of ioctl request and argument, so this finds an exact request
// such as UI_SET_RELBIT with REL_X.
bool hasRequest(const std::vector<FakeUinput::Request>& requests, unsigned long request, int value)
{
    return std::find(requests.begin(), requests.end(), FakeUinput::Request{request, value}) != requests.end();
}

} // namespace

TEST(UinputEventPoster, CreatesOneKeyboardAndPointerDeviceNamedTovaroVirtualInput)
{
    Rig rig;
    ASSERT_TRUE(rig.poster->isCreated());
    EXPECT_EQ(rig.poster->access(), (EventAccess{true, true}));
    EXPECT_TRUE(rig.poster->isReady());
    EXPECT_TRUE(rig.poster->hasHighResolutionWheel());

    // Exactly one setup is expected, so the keyboard and the pointer are a single device.
    const auto setups = rig.device.setups();
    ASSERT_EQ(setups.size(), 1u);
    EXPECT_STREQ(setups[0].name, "Tovaro Virtual Input");
    EXPECT_EQ(setups[0].id.bustype, BUS_VIRTUAL);
    EXPECT_EQ(setups[0].id.vendor, UinputEventPoster::vendorID);

    const auto requests = rig.device.requests();
    ASSERT_GE(requests.size(), 2u);
    // Capabilities first, then the identity, then the device is made.
    EXPECT_EQ(requests[requests.size() - 2], (FakeUinput::Request{UI_DEV_SETUP, 0}));
    EXPECT_EQ(requests.back(), (FakeUinput::Request{UI_DEV_CREATE, 0}));
    EXPECT_TRUE(hasRequest(requests, UI_SET_EVBIT, EV_KEY));
    EXPECT_TRUE(hasRequest(requests, UI_SET_EVBIT, EV_REL));
    // REL_WHEEL_HI_RES is among the axes, which matches hasHighResolutionWheel() being true above.
    for (int axis : {REL_X, REL_Y, REL_WHEEL, REL_WHEEL_HI_RES})
        EXPECT_TRUE(hasRequest(requests, UI_SET_RELBIT, axis)) << axis;
    for (int button : {BTN_LEFT, BTN_RIGHT}) EXPECT_TRUE(hasRequest(requests, UI_SET_KEYBIT, button)) << button;
    // Rows with an evdevCode of zero have no evdev key, so no key bit is expected for them.
    for (const auto& row : LinuxKeyTable::keys()) {
        if (row.evdevCode) {
            EXPECT_TRUE(hasRequest(requests, UI_SET_KEYBIT, row.evdevCode)) << int(row.key);
        }
    }
    for (const auto& row : LinuxKeyTable::mediaKeys())
        EXPECT_TRUE(hasRequest(requests, UI_SET_KEYBIT, row.evdevCode)) << int(row.key);
    // Creating the device must not write any frame.
    EXPECT_TRUE(rig.device.frames().empty());
}

TEST(UinputEventPoster, ARefusedDeviceLeavesThePosterUnableToPost)
{
    // Each entry makes a different step fail: the create request, the setup, or enabling key
    // events. Each one is tried on a fresh Rig.
    const std::vector<std::pair<std::string, std::function<void(FakeUinput&)>>> refusals{
        {"create", [](FakeUinput& d) { d.refuse(UI_DEV_CREATE, 0, EACCES); }},
        {"setup", [](FakeUinput& d) { d.refuseSetup(EINVAL); }},
        {"key events", [](FakeUinput& d) { d.refuse(UI_SET_EVBIT, EV_KEY, ENOTTY); }},
    };
    for (const auto& [name, refuse] : refusals) {
        Rig rig(refuse);
        EXPECT_FALSE(rig.poster->isCreated()) << name;
        EXPECT_EQ(rig.poster->access(), EventAccess{}) << name;
        EXPECT_FALSE(rig.poster->failure().empty()) << name;
        EXPECT_FALSE(rig.poster->isReady()) << name;
        EXPECT_FALSE(rig.poster->cursorPosition()) << name;
        // A poster that failed is not ready, so the dispatcher reports that the combination could
        // not be performed.
        EXPECT_FALSE(rig.dispatcher->trigger(combo(8, {"command"}))) << name;
        rig.poster->post(KeyStroke{Key::a, true, {}});
        rig.poster->post(MediaKeyStroke{MediaKey::mute, true});
        EXPECT_TRUE(rig.device.frames().empty()) << name;
        // The fake reports its device closed, so a failed poster does not keep the file open.
        EXPECT_TRUE(rig.device.deviceClosed()) << name;
    }
    // Opening a path that does not exist gives a failure text made of the path, a colon and the
    // strerror text for ENOENT.
    EXPECT_EQ(UinputEventPoster::open("/nonexistent/uinput")->failure(),
        "/nonexistent/uinput: " + std::string(std::strerror(ENOENT)));
}

TEST(UinputEventPoster, TheDispatchersActionsBecomeThisStreamOfFrames)
{
    struct Case {
        std::string name;
        std::function<void(Rig&)> act;
        Strings frames;
    };
    // Characters the layout has no key for go through Ctrl+Shift+U, then the code point in hex
    // without leading zeros, then Space. For example é (U+00E9) gives E 9 and 你 (U+4F60) gives 4 F
    // 6 0. Scrolling a line is 120 high-resolution units, so four lines are REL_WHEEL 4 with 480.
    const std::vector<Case> cases{
        {"key combination with Command", [](Rig& r) { r.dispatcher->trigger(combo(8, {"command"})); },
            {"KEY_LEFTMETA:1 SYN", "KEY_C:1 SYN", "KEY_C:0 SYN", "KEY_LEFTMETA:0 SYN"}},
        {"right-hand modifiers keep their side",
            [](Rig& r) {
                // Modifiers go down in the order listed and come up in reverse, each in a frame of
                // its own.
                r.dispatcher->trigger(combo(36, {"shift", "rightCommand", "rightOption"}));
            },
            {"KEY_LEFTSHIFT:1 SYN", "KEY_RIGHTMETA:1 SYN", "KEY_RIGHTALT:1 SYN", "KEY_ENTER:1 SYN", "KEY_ENTER:0 SYN",
                "KEY_RIGHTALT:0 SYN", "KEY_RIGHTMETA:0 SYN", "KEY_LEFTSHIFT:0 SYN"}},
        {"control and option",
            [](Rig& r) {
                r.dispatcher->trigger(combo(126, {"control", "option"}));
            },
            {"KEY_LEFTCTRL:1 SYN", "KEY_LEFTALT:1 SYN", "KEY_UP:1 SYN", "KEY_UP:0 SYN", "KEY_LEFTALT:0 SYN",
                "KEY_LEFTCTRL:0 SYN"}},
        {"modifier tap, released 45 ms later",
            [](Rig& r) {
                // The tap presses now and releases from the queue, so the release frame appears
                // only once the 45 ms have been advanced.
                r.dispatcher->trigger(MappedAction{.kind = ActionKind::modifierTap, .modifier = "option"});
                r.queue.advance(0.045);
            },
            {"KEY_LEFTALT:1 SYN", "KEY_LEFTALT:0 SYN"}},
        {"play / pause",
            [](Rig& r) { r.dispatcher->trigger(MappedAction{.kind = ActionKind::media, .mediaKey = "play_pause"}); },
            taps({"KEY_PLAYPAUSE"})},
        {"volume down",
            [](Rig& r) { r.dispatcher->trigger(MappedAction{.kind = ActionKind::media, .mediaKey = "volume_down"}); },
            taps({"KEY_VOLUMEDOWN"})},
        {"previous track",
            [](Rig& r) { r.dispatcher->trigger(MappedAction{.kind = ActionKind::media, .mediaKey = "previous"}); },
            taps({"KEY_PREVIOUSSONG"})},
        {"launcher on a Super tap",
            [](Rig& r) {
                // On a Linux desktop the launcher is opened by a tap of Super.
                r.dispatcher->trigger(MappedAction{.kind = ActionKind::system, .systemAction = "spotlight"});
            },
            taps({"KEY_LEFTMETA"})},
        {"area screenshot on Print",
            [](Rig& r) {
                r.dispatcher->trigger(MappedAction{.kind = ActionKind::system, .systemAction = "screenshotArea"});
            },
            taps({"KEY_SYSRQ"})},
        {"text the layout types, Shift where needed", [](Rig& r) { r.dispatcher->trigger(typing("Hi!")); },
            joined({{"KEY_LEFTSHIFT:1 SYN"}, taps({"KEY_H"}), {"KEY_LEFTSHIFT:0 SYN"}, taps({"KEY_I"}),
                {"KEY_LEFTSHIFT:1 SYN"}, taps({"KEY_1"}), {"KEY_LEFTSHIFT:0 SYN"}})},
        {"other characters through the Unicode entry", [](Rig& r) { r.dispatcher->trigger(typing("é你")); },
            joined({{"KEY_LEFTCTRL:1 SYN", "KEY_LEFTSHIFT:1 SYN"}, taps({"KEY_U"}),
                {"KEY_LEFTSHIFT:0 SYN", "KEY_LEFTCTRL:0 SYN"}, taps({"KEY_E", "KEY_9", "KEY_SPACE"}),
                {"KEY_LEFTCTRL:1 SYN", "KEY_LEFTSHIFT:1 SYN"}, taps({"KEY_U"}),
                {"KEY_LEFTSHIFT:0 SYN", "KEY_LEFTCTRL:0 SYN"},
                taps({"KEY_4", "KEY_F", "KEY_6", "KEY_0", "KEY_SPACE"})})},
        {"a character outside the basic plane", [](Rig& r) { r.dispatcher->trigger(typing("\U0001F600")); },
            joined({{"KEY_LEFTCTRL:1 SYN", "KEY_LEFTSHIFT:1 SYN"}, taps({"KEY_U"}),
                {"KEY_LEFTSHIFT:0 SYN", "KEY_LEFTCTRL:0 SYN"},
                taps({"KEY_1", "KEY_F", "KEY_6", "KEY_0", "KEY_0", "KEY_SPACE"})})},
        {"left click at the cursor", [](Rig& r) { r.dispatcher->handleMouseModePress("0x0041"); }, taps({"BTN_LEFT"})},
        {"right click at the cursor", [](Rig& r) { r.dispatcher->handleMouseModePress("0x0224"); },
            taps({"BTN_RIGHT"})},
        {"scroll up four lines", [](Rig& r) { r.dispatcher->handleMouseModePress("0x00E9"); },
            {"REL_WHEEL:4 REL_WHEEL_HI_RES:480 SYN"}},
        {"scroll down four lines", [](Rig& r) { r.dispatcher->handleMouseModePress("0x00EA"); },
            {"REL_WHEEL:-4 REL_WHEEL_HI_RES:-480 SYN"}},
        {"the cursor loop moves right in whole pixels",
            [](Rig& r) {
                // The press starts the cursor loop on the queue, and the 34 ms advance covers
                // three of its ticks. Positions add up to 5.5, 11.3 and 17.4, which round to 6, 11
                // and 17, so the deltas sent are 6, 5 and 6.
                r.dispatcher->handleMouseModePress("0x0045");
                r.queue.advance(0.034);
                r.dispatcher->handleMouseModeRelease("0x0045");
            },
            // 5.5 points per tick at first, rising 18 per second: 5.5, 5.8, 6.1 (rounded positions).
            {"REL_X:6 SYN", "REL_X:5 SYN", "REL_X:6 SYN"}},
    };
    // Each case gets a fresh Rig, so no held key or pending timer carries over from the previous
    // one. No case may warn.
    for (const Case& c : cases) {
        Rig rig;
        c.act(rig);
        EXPECT_THAT(rig.device.frames(), ElementsAreArray(c.frames)) << c.name;
        EXPECT_TRUE(rig.warnings.empty()) << c.name;
    }
}

// The poster keeps the last rounded position and sends the difference from it. From the start at
// 0,0: 10.4 rounds to 10 (REL_X 10); 10.6 rounds to 11 (REL_X 1) while y 0.4 still rounds to 0;
// the same point again sends nothing; then 5,20 gives -6 and 20.
TEST(UinputEventPoster, AbsolutePositionsBecomeWholePixelDeltasFromTheLastPosition)
{
    Rig rig;
    UinputEventPoster& p = *rig.poster;
    // frames() returns only what was written since the last call, so each move returns just its
    // own frames.
    const auto move = [&](double x, double y, PointerEvent::Kind kind = PointerEvent::Kind::move) {
        p.post(PointerEvent{kind, {x, y}, 1});
        return rig.device.frames();
    };
    EXPECT_THAT(move(10.4, 0), ElementsAre("REL_X:10 SYN"));
    EXPECT_THAT(move(10.6, 0.4), ElementsAre("REL_X:1 SYN"));
    EXPECT_THAT(move(10.6, 0.4), ElementsAre());
    EXPECT_THAT(move(5, 20), ElementsAre("REL_X:-6 REL_Y:20 SYN"));
    EXPECT_EQ(p.cursorPosition(), (ScreenPoint{5, 20}));
    // A click somewhere else moves there first.
    EXPECT_THAT(move(7, 20, PointerEvent::Kind::leftDown), ElementsAre("REL_X:2 SYN", "BTN_LEFT:1 SYN"));
    // The release comes at the position already reached, so no move precedes it.
    EXPECT_THAT(move(7, 20, PointerEvent::Kind::leftUp), ElementsAre("BTN_LEFT:0 SYN"));
}

TEST(UinputEventPoster, WithoutTheHighResolutionWheelScrollUsesLinesOnly)
{
    // With the high-resolution axis refused the device is still created, and scrolling sends
    // REL_WHEEL alone.
    Rig rig([](FakeUinput& d) { d.refuse(UI_SET_RELBIT, REL_WHEEL_HI_RES, EINVAL); });
    ASSERT_TRUE(rig.poster->isCreated());
    EXPECT_FALSE(rig.poster->hasHighResolutionWheel());
    rig.poster->post(ScrollEvent{-3});
    EXPECT_THAT(rig.device.frames(), ElementsAre("REL_WHEEL:-3 SYN"));
}

TEST(UinputEventPoster, FnPostsNothingAndWarnsOnce)
{
    Rig rig;
    // The Fn chord is triggered twice, with the queue advanced between the two. Only one warning
    // is expected across both.
    for (int i = 0; i < 2; ++i) {
        rig.dispatcher->trigger(MappedAction{.kind = ActionKind::modifierChord, .modifiers = Strings{"fn"}});
        rig.queue.advance(0.1);
    }
    // A configured code that names no key is not an action that can be performed.
    EXPECT_FALSE(rig.dispatcher->trigger(combo(52, {})));
    EXPECT_TRUE(rig.device.frames().empty());
    EXPECT_THAT(rig.warnings, ElementsAre(std::string(linuxInputTexts::fnHasNoKey)));
}

// typeUnicode takes the whole text whenever a character of it has no key on the layout. Text the
// layout can type is posted as keys without calling the hook.
TEST(UinputEventPoster, TextTheLayoutCannotTypeGoesWholeToTheFallback)
{
    Rig rig;
    std::vector<std::u16string> handedOver;
    bool fallbackWorks = true;
    // Records each hand-over and reports success or failure as fallbackWorks says.
    rig.poster->typeUnicode = [&](std::u16string_view text) {
        handedOver.emplace_back(text);
        return fallbackWorks;
    };
    rig.dispatcher->trigger(typing("a你"));
    EXPECT_THAT(handedOver, ElementsAre(u"a你"));
    EXPECT_TRUE(rig.device.frames().empty());

    rig.dispatcher->trigger(typing("ab"));
    EXPECT_EQ(handedOver.size(), 1u);
    EXPECT_THAT(rig.device.frames(), ElementsAreArray(taps({"KEY_A", "KEY_B"})));

    // A fallback that cannot type leaves it to the Unicode entry.
    fallbackWorks = false;
    // The hook is still tried, and its refusal sends the text to the keys and the Unicode entry
    // instead: a as a key, é as Ctrl+Shift+U E 9 Space.
    rig.dispatcher->trigger(typing("aé"));
    EXPECT_EQ(handedOver.size(), 2u);
    EXPECT_THAT(rig.device.frames(),
        ElementsAreArray(joined({taps({"KEY_A"}), {"KEY_LEFTCTRL:1 SYN", "KEY_LEFTSHIFT:1 SYN"}, taps({"KEY_U"}),
            {"KEY_LEFTSHIFT:0 SYN", "KEY_LEFTCTRL:0 SYN"}, taps({"KEY_E", "KEY_9", "KEY_SPACE"})})));
}

// Command is held through the dispatcher, and A and the right button through the poster. stop()
// then sends the releases together in one frame before destroying the device and closing it.
TEST(UinputEventPoster, StopReleasesEverythingHeldThenDestroysTheDevice)
{
    Rig rig;
    UinputEventPoster& p = *rig.poster;
    rig.dispatcher->beginHold(MappedAction{.kind = ActionKind::modifierHold, .modifier = "command"});
    p.post(KeyStroke{Key::a, true, {}});
    p.post(PointerEvent{PointerEvent::Kind::rightDown, {0, 0}, 1});
    EXPECT_THAT(rig.device.frames(), ElementsAre("KEY_LEFTMETA:1 SYN", "KEY_A:1 SYN", "BTN_RIGHT:1 SYN"));

    p.stop();
    EXPECT_THAT(rig.device.frames(), ElementsAre("KEY_A:0 KEY_LEFTMETA:0 BTN_RIGHT:0 SYN"));
    EXPECT_EQ(rig.device.requests().back(), (FakeUinput::Request{UI_DEV_DESTROY, 0}));
    EXPECT_TRUE(rig.device.deviceClosed());

    // Afterwards nothing can be made or posted, and stopping again does nothing.
    EXPECT_EQ(p.access(), EventAccess{});
    EXPECT_FALSE(p.isReady());
    // After the stop the dispatcher cannot perform a combination. Ending the hold must not reach
    // the device either.
    EXPECT_FALSE(rig.dispatcher->trigger(combo(0, {})));
    rig.dispatcher->endHold(MappedAction{.kind = ActionKind::modifierHold, .modifier = "command"});
    // The request count is taken here so the test can show that a second stop() sends nothing to
    // the device.
    const auto requestCount = rig.device.requests().size();
    p.stop();
    EXPECT_EQ(rig.device.requests().size(), requestCount);
}

// Destroying a poster that still holds Shift releases it in a frame of its own, then destroys the
// device.
TEST(UinputEventPoster, DestroyingThePosterLetsGoOfWhatItHolds)
{
    FakeUinput device;
    {
        UinputEventPoster poster(device.takeDevice(), device.control());
        poster.post(KeyStroke{Key::leftShift, true, {}});
    }
    EXPECT_THAT(device.frames(), ElementsAre("KEY_LEFTSHIFT:1 SYN", "KEY_LEFTSHIFT:0 SYN"));
    EXPECT_EQ(device.requests().back(), (FakeUinput::Request{UI_DEV_DESTROY, 0}));
}
