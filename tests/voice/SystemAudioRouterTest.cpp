/*
 * Tests SystemAudioRouter, which lists input devices and marks the virtual ones and the loopback
 * bridges by name hints. It also picks the loopback device to switch to, reads and sets the
 * default input, chooses the device to return to afterwards, and asks whether another process is
 * recording. RouterTest pairs a fresh SimAudioSystem with a router built on it, so each test adds
 * devices to sim and reads them back through router. The static choosers are fed lists built with
 * option and monitorOption, whose uids are "uid-N", so each expected result is just a number.
 */
#include "voice/SystemAudioRouter.h"

#include "platform/sim/SimAudioSystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tovaro;
using testing::ElementsAre;

namespace {

// The uid is "uid-<id>", so uid(id) names the same device; the flag that monitorOption sets is
// left at its default here.
AudioInputDeviceOption option(int id, std::string name, bool isVirtual = false, bool isBlackHole = false)
{
    return {"uid-" + std::to_string(id), std::move(name), isVirtual, isBlackHole};
}

// A monitor here is never a loopback bridge: the fourth field is false whatever the name, and the
// fifth is set.
AudioInputDeviceOption monitorOption(int id, std::string name, bool isVirtual = false)
{
    return {"uid-" + std::to_string(id), std::move(name), isVirtual, false, true};
}

// Turning the optional device into an optional uid lets EXPECT_EQ compare against a plain string
// or nullopt and print only the uid on failure.
std::optional<std::string> uidOf(const std::optional<AudioInputDeviceOption>& device)
{
    return device ? std::optional(device->uid) : std::nullopt;
}

std::string uid(int id)
{
    return "uid-" + std::to_string(id);
}

class RouterTest : public testing::Test {
protected:
    // Dereferences what sim.device returns, so id must be a device the simulation still holds.
    std::string uidFor(SimAudioSystem::DeviceId id) const { return sim.device(id)->uid; }

    SimAudioSystem sim;
    // Declared after sim, so members initialise in that order and the router is built on a
    // simulation that already exists.
    SystemAudioRouter router{sim};
};

// An audio system that lists what the test gives it, monitors included.
class ListedAudio final : public AudioSystem {
public:
    // Hands back exactly what the test put in listed, in that order, including entries with the
    // monitor flag set.
    std::vector<AudioDevice> inputs() const override { return listed; }
    std::vector<AudioDevice> outputs() const override { return {}; }
    std::optional<std::string> defaultInput() const override { return defaultId; }
    // Refuses every change, and recordings reports nothing, so the router's answers that depend on
    // them come back as failure or unknown.
    bool setDefaultInput(const std::string&) override { return false; }
    std::optional<std::vector<AudioRecording>> recordings() const override { return std::nullopt; }
    std::unique_ptr<PlaybackStream> openPlayback(
        const std::string&, const PlaybackFormat&, PlaybackStream::Render) override
    {
        return nullptr;
    }

    std::vector<AudioDevice> listed;
    std::optional<std::string> defaultId;
};

} // namespace

// ---- Listing and classifying

TEST_F(RouterTest, ListsInputDevicesInSystemOrderAndClassifiesThem)
{
    const auto ids = sim.addStandardDevices();
    sim.addDevice(SimAudioDevice::blackHole16ch());
    sim.addDevice(SimAudioDevice::meetingAudio());

    // Order is the system's: the standard devices first, then the two added ones. Meeting Audio is
    // virtual but no bridge because no default hint matches its name, while BlackHole 16ch is a
    // bridge through the "BlackHole" hint.
    EXPECT_THAT(router.listInputDevices(),
        ElementsAre(AudioInputDeviceOption{"BuiltInMicrophoneDevice", "MacBook Pro Microphone", false, false},
            AudioInputDeviceOption{
                "AppleUSBAudioEngine:Generic:USB Microphone:2100000:1", "USB Microphone", false, false},
            AudioInputDeviceOption{"~:AMS2_Aggregate:0", "Aggregate Device", true, false},
            AudioInputDeviceOption{"com.vendrel.audio.virtual-mic.device", "Vendrel Remote Mic", true, true},
            AudioInputDeviceOption{"BlackHole2ch_UID", "BlackHole 2ch", true, true},
            AudioInputDeviceOption{"BlackHole16ch_UID", "BlackHole 16ch", true, true},
            AudioInputDeviceOption{"MeetingAudioDevice_UID", "Meeting Audio", true, false}))
        << "the speakers have no input stream";
    EXPECT_EQ(router.listInputDevices()[0].uid, uidFor(ids.builtInMicrophone));
}

TEST_F(RouterTest, ALoopbackNameIsABridgeWhateverTheDevice)
{
    SimAudioDevice hardwareLoopback = SimAudioDevice::blackHole2ch();
    // Although the device itself is not virtual, the listing still marks it virtual, because a
    // name matching a loopback hint makes it a bridge.
    hardwareLoopback.isVirtual = false;
    sim.addDevice(hardwareLoopback);
    const auto devices = router.listInputDevices();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].uid, "BlackHole2ch_UID");
    EXPECT_TRUE(devices[0].isBlackHole);
    EXPECT_TRUE(devices[0].isLoopbackBridge());
    EXPECT_TRUE(devices[0].isVirtual);
}

TEST_F(RouterTest, TheDesksHintsSayWhatIsALoopbackBridge)
{
    sim.addStandardDevices();
    // Same simulated devices, different hints: the Linux desktop hints match only the Vendrel
    // name, while the default router uses the macOS hints.
    SystemAudioRouter linuxRouter(sim, AudioDeviceHints::linuxDesktop());
    std::vector<std::string> bridges;
    for (const auto& device : linuxRouter.listInputDevices()) {
        if (device.isLoopbackBridge()) bridges.push_back(device.name);
    }
    EXPECT_THAT(bridges, ElementsAre("Vendrel Remote Mic")) << "BlackHole is a Mac's";
    EXPECT_EQ(router.hints(), AudioDeviceHints::macOS());
    EXPECT_THAT(AudioDeviceHints::macOS().loopback, ElementsAre("Vendrel", "BlackHole"));
    EXPECT_THAT(AudioDeviceHints::macOS().fallback, ElementsAre("Wireless Mic Rx", "Studio Display"));
}

TEST(SystemAudioRouterMonitors, TheMonitorOfAnOutputIsNoMicrophoneButCanBeTheDefaultInput)
{
    ListedAudio audio;
    // The fifth flag marks the middle entry as a monitor; it sits before the device it monitors,
    // so any chooser that ignored the flag would pick it first.
    audio.listed = {{"desk", "Desk Microphone", 48000, false, false},
        {"vendrel.monitor", "Monitor of Vendrel Remote Mic", 48000, true, true},
        {"vendrel", "Vendrel Remote Mic", 48000, true, false}};
    SystemAudioRouter router(audio);
    // listInputDevices leaves the monitor out, while listInputSources keeps it in place and marks
    // it.
    EXPECT_THAT(router.listInputDevices(),
        ElementsAre(AudioInputDeviceOption{"desk", "Desk Microphone", false, false},
            AudioInputDeviceOption{"vendrel", "Vendrel Remote Mic", true, true}));
    const AudioInputDeviceOption monitor{"vendrel.monitor", "Monitor of Vendrel Remote Mic", true, false, true};
    EXPECT_THAT(router.listInputSources(),
        ElementsAre(AudioInputDeviceOption{"desk", "Desk Microphone", false, false}, monitor,
            AudioInputDeviceOption{"vendrel", "Vendrel Remote Mic", true, true}))
        << "listed and marked, and no loopback bridge whatever its name";
    EXPECT_EQ(uidOf(SystemAudioRouter::preferredLoopbackInputDevice(router.listInputSources())), "vendrel")
        << "the monitor comes first and carries the hint, but is no device to switch to";
    // A list holding only a monitor has no device to switch to, even though its name matches the
    // Vendrel hint.
    EXPECT_EQ(SystemAudioRouter::preferredLoopbackInputDevice(std::vector{monitor}), std::nullopt);

    // The default is looked up among all sources, so a monitor can be the default, while an id
    // that is not listed at all gives nullopt.
    audio.defaultId = "vendrel.monitor";
    EXPECT_EQ(router.defaultInputDevice(), monitor) << "a default people chose, to put back after a switch";
    audio.defaultId = "vendrel";
    EXPECT_EQ(uidOf(router.defaultInputDevice()), "vendrel");
    audio.defaultId = "gone.monitor";
    EXPECT_EQ(router.defaultInputDevice(), std::nullopt);
    EXPECT_EQ(router.hasExternalRunningInputClient(), std::nullopt) << "a system that does not tell";
}

TEST(SystemAudioRouterNames, LoopbackNamesMatchAnyNonEmptyHintIgnoringCase)
{
    struct Case {
        std::string name;
        std::vector<std::string> hints;
        bool expected;
    };
    const std::vector<std::string> defaults = SystemAudioRouter::defaultLoopbackHints();
    // The cases show a case-insensitive substring match against each non-empty hint. "Black Hole"
    // fails on the space, an empty hint list or an empty hint matches nothing, and an empty name
    // matches no hint.
    for (const Case& c : std::vector<Case>{{"vendrel remote mic", defaults, true},
             {"Vendrel Remote Mic", defaults, true}, {"BLACKHOLE 64ch", defaults, true},
             {"My blackhole", defaults, true}, {"MacBook Pro Microphone", defaults, false}, {"", defaults, false},
             {"Black Hole", defaults, false}, {"Vendrel Remote Mic", {}, false}, {"Vendrel Remote Mic", {""}, false},
             {"", {""}, false}, {"Loopback Audio", {"", "loopback"}, true}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SystemAudioRouter::isLoopbackDeviceName(c.name, c.hints), c.expected);
    }
    EXPECT_THAT(defaults, ElementsAre("Vendrel", "BlackHole"));
}

// ---- Choosing the loopback device

TEST(SystemAudioRouterChoice, PreferredLoopbackFollowsHintOrderNotDeviceOrder)
{
    // The BlackHole device is listed before Vendrel, but "Vendrel" is the first hint, so uid 9
    // wins.
    const std::vector<AudioInputDeviceOption> devices{option(7, "MacBook Pro Microphone"),
        option(8, "BlackHole 2ch", true, true), option(9, "Vendrel Remote Mic", true, true)};
    EXPECT_EQ(uidOf(SystemAudioRouter::preferredLoopbackInputDevice(devices)), uid(9));

    const std::vector<AudioInputDeviceOption> withoutVendrel{devices[0], devices[1]};
    EXPECT_EQ(uidOf(SystemAudioRouter::preferredLoopbackInputDevice(withoutVendrel)), uid(8));

    // The empty hint is skipped and "Soundflower" matches nothing, so the choice falls back to
    // device order.
    const std::vector<std::string> otherHints{"", "Soundflower"};
    EXPECT_EQ(uidOf(SystemAudioRouter::preferredLoopbackInputDevice(devices, otherHints)), uid(8))
        << "no hint matches: the first device marked as a loopback bridge";
    EXPECT_EQ(uidOf(SystemAudioRouter::preferredLoopbackInputDevice(std::vector{devices[0]})), std::nullopt);
}

// ---- Default input

TEST_F(RouterTest, DefaultInputIsTheListedDeviceWithTheSystemsId)
{
    const auto ids = sim.addStandardDevices();
    EXPECT_EQ(uidOf(router.defaultInputDevice()), uidFor(ids.builtInMicrophone));
    EXPECT_EQ(router.defaultInputDevice()->name, "MacBook Pro Microphone");

    for (auto id :
        {ids.builtInMicrophone, ids.usbMicrophone, ids.aggregateDevice, ids.vendrelRemoteMic, ids.blackHole2ch}) {
        // Removes every input device; the speakers stay, but they have no input stream, so nothing
        // can be the default.
        sim.removeDevice(id);
    }
    EXPECT_EQ(router.defaultInputDevice(), std::nullopt) << "no input left, no default input";
}

TEST_F(RouterTest, SettingTheDefaultInputReportsWhetherTheSystemAccepted)
{
    const auto ids = sim.addStandardDevices();
    std::vector<std::string> announced;
    // Records every change the simulation announces, so the test can check that only the one
    // accepted change was announced.
    sim.onDefaultInputChanged
        = [&](const std::optional<AudioDevice>& input) { announced.push_back(input ? input->description : ""); };

    EXPECT_TRUE(router.setDefaultInputDevice(uidFor(ids.vendrelRemoteMic)));
    EXPECT_EQ(sim.defaultInputDevice(), ids.vendrelRemoteMic);
    EXPECT_EQ(uidOf(router.defaultInputDevice()), uidFor(ids.vendrelRemoteMic));

    // Refused three ways: the speakers have no input, the uid names no device, and the simulation
    // is then set to reject changes.
    EXPECT_FALSE(router.setDefaultInputDevice(uidFor(ids.builtInSpeakers)));
    EXPECT_FALSE(router.setDefaultInputDevice("uid-4711"));
    sim.failDefaultInputChanges(true);
    EXPECT_FALSE(router.setDefaultInputDevice(uidFor(ids.builtInMicrophone)));
    EXPECT_EQ(sim.defaultInputDevice(), ids.vendrelRemoteMic) << "a failed change changes nothing";
    EXPECT_THAT(announced, ElementsAre("Vendrel Remote Mic"));
}

// ---- The device to return to

TEST(SystemAudioRouterFallback, FollowsThePreferenceChainAndNeverReturnsALoopbackDevice)
{
    const auto macBook = option(1, "MacBook Pro Microphone");
    const auto usb = option(2, "USB Microphone");
    const auto wireless = option(3, "RØDE Wireless Mic Rx");
    const auto display = option(4, "Studio Display Microphone");
    const auto aggregate = option(5, "Aggregate Device", true);
    const auto vendrel = option(6, "Vendrel Remote Mic", true, true);
    const auto blackHole = option(7, "BlackHole 2ch", true, true);
    const auto speakersMonitor = monitorOption(9, "Monitor of Speakers");
    const auto displayMonitor = monitorOption(10, "Monitor of Studio Display Speakers");
    using List = std::vector<AudioInputDeviceOption>;
    struct Case {
        std::string what;
        List devices;
        std::string preferredName;
        std::optional<std::string> priorUID;
        std::optional<int> expected;
    };
    // Virtual and loopback devices come first in this list, so a case that skips them shows each
    // later step of the chain.
    const List all{vendrel, aggregate, blackHole, usb, macBook, display, wireless};
    // The cases trace the chain. A trimmed, case-insensitive name or an exact uid comes first,
    // then a prior UID that is still listed, then the fallback hints as name parts, then the first
    // non-virtual device, then the first device. Loopback bridges are never returned; monitors are
    // returned only when named or prior.
    const std::vector<Case> cases{
        {"name, trimmed, any case", all, "  MacBook Pro Microphone\n", "uid-2", 1},
        {"lower-case device name", List{option(1, "macbook pro microphone"), usb}, " MacBook Pro Microphone\n",
            std::nullopt, 1},
        {"a UID matches exactly", all, "uid-4", "uid-2", 4},
        {"a UID in another case is no UID", all, "UID-4", std::nullopt, 3},
        {"unknown name: prior UID", all, "Unplugged Mic", "uid-2", 2},
        {"blank name: prior UID", all, " \t\n", "uid-1", 1},
        {"no prior UID: Wireless Mic Rx", all, "Unplugged Mic", std::nullopt, 3},
        {"empty prior UID: Wireless Mic Rx", all, "", "", 3},
        {"prior UID gone: Wireless Mic Rx", all, "", "uid-99", 3},
        {"then Studio Display", List{vendrel, aggregate, usb, macBook, display}, "", std::nullopt, 4},
        {"then the first non-virtual device", List{vendrel, aggregate, usb, macBook}, "", std::nullopt, 2},
        {"then the first device", List{blackHole, aggregate, option(8, "Meeting Audio", true)}, "", std::nullopt, 5},
        {"a preferred loopback device is not returned", all, "Vendrel Remote Mic", std::nullopt, 3},
        {"a prior loopback UID is not returned", List{vendrel, usb}, "", "uid-6", 2},
        {"only loopback devices: none", List{vendrel, blackHole}, "BlackHole 2ch", "uid-7", std::nullopt},
        {"no devices: none", List{}, "MacBook Pro Microphone", "uid-1", std::nullopt},
        {"a prior monitor is returned", List{speakersMonitor, usb}, "", "uid-9", 9},
        {"a named monitor is returned", List{usb, speakersMonitor}, "monitor of speakers", "uid-2", 9},
        {"a monitor is never guessed by a hint", List{displayMonitor, usb}, "", std::nullopt, 2},
        {"nor as the first non-virtual device", List{vendrel, speakersMonitor, aggregate}, "", "uid-99", 5},
        {"monitors and loopbacks only: none", List{speakersMonitor, vendrel}, "", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(uidOf(SystemAudioRouter::resolveFallbackDevice(c.devices, c.preferredName, c.priorUID)),
            c.expected ? std::optional(uid(*c.expected)) : std::nullopt);
    }
}

TEST(SystemAudioRouterFallback, TheFallbackHintsAreTheCallersToGive)
{
    // The default fallback hints pick the wireless receiver; with no hints the first non-virtual
    // device, uid 2, is chosen, since uid 1 is virtual.
    const std::vector<AudioInputDeviceOption> devices{option(1, "Aggregate Device", true), option(2, "USB Microphone"),
        option(3, "RØDE Wireless Mic Rx"), option(4, "Desk Microphone")};
    EXPECT_EQ(uidOf(SystemAudioRouter::resolveFallbackDevice(devices, "", std::nullopt)), uid(3))
        << "a Mac desk's own names by default";
    const std::vector<std::string> none;
    EXPECT_EQ(uidOf(SystemAudioRouter::resolveFallbackDevice(devices, "", std::nullopt, none)), uid(2))
        << "without hints: the first non-virtual device";
    // The empty hint is skipped, and "desk" matches "Desk Microphone" ignoring case.
    const std::vector<std::string> desk{"", "desk"};
    EXPECT_EQ(uidOf(SystemAudioRouter::resolveFallbackDevice(devices, "", std::nullopt, desk)), uid(4));
}

// ---- Is anybody recording?

TEST_F(RouterTest, AnotherRecordingProcessCountsButThisApplicationDoesNot)
{
    EXPECT_EQ(router.hasExternalRunningInputClient(), false);

    // Recording by the application's own process id never counts as an external client.
    sim.setRecording(SimAudioSystem::applicationProcessId, true);
    EXPECT_EQ(router.hasExternalRunningInputClient(), false) << "our own recording is ignored";

    sim.addProcess(777, "com.example.Player");
    // Either the simulation's other-process flag or process 777 recording by itself is enough to
    // answer true.
    sim.setOtherProcessRecording(true);
    EXPECT_EQ(router.hasExternalRunningInputClient(), true);
    sim.setRecording(777, true);
    sim.setOtherProcessRecording(false);
    EXPECT_EQ(router.hasExternalRunningInputClient(), true) << "any other process";
    sim.setRecording(777, false);
    EXPECT_EQ(router.hasExternalRunningInputClient(), false);
}

TEST_F(RouterTest, RecordingIsUnknownWhereTheSystemDoesNotTell)
{
    sim.setOtherProcessRecording(true);
    // With recordings unreported, the answer is unknown even though another process records;
    // turning reporting back on gives true.
    sim.setReportsRecordings(false);
    EXPECT_EQ(router.hasExternalRunningInputClient(), std::nullopt);
    sim.setReportsRecordings(true);
    EXPECT_EQ(router.hasExternalRunningInputClient(), true);
}
