#include "voice/SystemAudioRouter.h"

#include "platform/sim/SimAudioSystem.h"
#include "voice/AudioProperties.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

using namespace tovaro;
using namespace tovaro::coreaudio;
using testing::ElementsAre;

namespace {

std::vector<uint8_t> idBytes(std::vector<AudioObjectID> ids)
{
    std::vector<uint8_t> bytes(ids.size() * sizeof(AudioObjectID));
    if (!ids.empty()) std::memcpy(bytes.data(), ids.data(), bytes.size());
    return bytes;
}

AudioInputDeviceOption option(AudioObjectID id, std::string name, bool isVirtual = false, bool isBlackHole = false)
{
    return {id, "uid-" + std::to_string(id), std::move(name), isVirtual, isBlackHole};
}

std::optional<AudioObjectID> idOf(const std::optional<AudioInputDeviceOption>& device)
{
    return device ? std::optional(device->id) : std::nullopt;
}

class RouterTest : public testing::Test {
protected:
    SimAudioSystem sim;
    SystemAudioRouter router{sim};
};

} // namespace

// ---- Reading ids

TEST_F(RouterTest, IdsAreReadOnlyFromAWholeNumberOfIds)
{
    sim.addStandardDevices();
    EXPECT_EQ(AudioProperties::ids(sim, kAudioHardwarePropertyDevices), sim.deviceList());

    sim.overrideProperty(kAudioObjectSystemObject, kAudioHardwarePropertyDevices, {});
    EXPECT_EQ(AudioProperties::ids(sim, kAudioHardwarePropertyDevices), std::vector<AudioObjectID>{});
    sim.overrideProperty(kAudioObjectSystemObject, kAudioHardwarePropertyDevices, {1, 0, 0, 0, 2, 0});
    EXPECT_EQ(AudioProperties::ids(sim, kAudioHardwarePropertyDevices), std::nullopt) << "6 bytes";
    sim.failProperty(kAudioObjectSystemObject, kAudioHardwarePropertyDevices);
    EXPECT_EQ(AudioProperties::ids(sim, kAudioHardwarePropertyDevices), std::nullopt);
    EXPECT_EQ(router.listInputDevices(), std::vector<AudioInputDeviceOption>{}) << "no list counts as empty";
}

// ---- Listing and classifying

TEST_F(RouterTest, ListsInputDevicesInSystemOrderAndClassifiesThem)
{
    const auto ids = sim.addStandardDevices();
    const AudioObjectID blackHole16 = sim.addDevice(SimAudioDevice::blackHole16ch());
    const AudioObjectID meeting = sim.addDevice(SimAudioDevice::meetingAudio());

    EXPECT_THAT(router.listInputDevices(),
        ElementsAre(AudioInputDeviceOption{ids.builtInMicrophone, "BuiltInMicrophoneDevice", "MacBook Pro Microphone",
                        false, false},
            AudioInputDeviceOption{ids.usbMicrophone, "AppleUSBAudioEngine:Generic:USB Microphone:2100000:1",
                "USB Microphone", false, false},
            AudioInputDeviceOption{ids.aggregateDevice, "~:AMS2_Aggregate:0", "Aggregate Device", true, false},
            AudioInputDeviceOption{
                ids.vendrelRemoteMic, "com.vendrel.audio.virtual-mic.device", "Vendrel Remote Mic", true, true},
            AudioInputDeviceOption{ids.blackHole2ch, "BlackHole2ch_UID", "BlackHole 2ch", true, true},
            AudioInputDeviceOption{blackHole16, "BlackHole16ch_UID", "BlackHole 16ch", true, true},
            AudioInputDeviceOption{meeting, "MeetingAudioDevice_UID", "Meeting Audio", true, false}))
        << "the speakers have no input stream";
}

TEST_F(RouterTest, ALoopbackNameIsABridgeWhateverItsTransport)
{
    SimAudioDevice usbLoopback = SimAudioDevice::blackHole2ch();
    usbLoopback.transportType = kAudioDeviceTransportTypeUSB;
    const AudioObjectID id = sim.addDevice(usbLoopback);
    const auto devices = router.listInputDevices();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].id, id);
    EXPECT_TRUE(devices[0].isBlackHole);
    EXPECT_TRUE(devices[0].isLoopbackBridge());
    EXPECT_TRUE(devices[0].isVirtual);
}

TEST_F(RouterTest, DevicesWithUnreadablePropertiesDoNotCount)
{
    const auto ids = sim.addStandardDevices();
    sim.failProperty(ids.builtInMicrophone, kAudioObjectPropertyName);
    sim.failProperty(ids.usbMicrophone, kAudioDevicePropertyDeviceUID);
    sim.failProperty(ids.blackHole2ch, kAudioDevicePropertyStreams);
    sim.overrideProperty(ids.vendrelRemoteMic, kAudioDevicePropertyStreams, {1, 2, 3}); // under one stream id
    sim.failProperty(ids.aggregateDevice, kAudioDevicePropertyTransportType);

    EXPECT_THAT(router.listInputDevices(),
        ElementsAre(
            AudioInputDeviceOption{ids.aggregateDevice, "~:AMS2_Aggregate:0", "Aggregate Device", false, false}))
        << "an unreadable transport counts as 0, so the aggregate device is no longer virtual";
}

TEST(SystemAudioRouterNames, LoopbackNamesMatchAnyNonEmptyHintIgnoringCase)
{
    struct Case {
        std::string name;
        std::vector<std::string> hints;
        bool expected;
    };
    const std::vector<std::string> defaults = SystemAudioRouter::defaultLoopbackHints();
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
    const std::vector<AudioInputDeviceOption> devices{option(7, "MacBook Pro Microphone"),
        option(8, "BlackHole 2ch", true, true), option(9, "Vendrel Remote Mic", true, true)};
    EXPECT_EQ(idOf(SystemAudioRouter::preferredLoopbackInputDevice(devices)), 9u);

    const std::vector<AudioInputDeviceOption> withoutVendrel{devices[0], devices[1]};
    EXPECT_EQ(idOf(SystemAudioRouter::preferredLoopbackInputDevice(withoutVendrel)), 8u);

    const std::vector<std::string> otherHints{"", "Soundflower"};
    EXPECT_EQ(idOf(SystemAudioRouter::preferredLoopbackInputDevice(devices, otherHints)), 8u)
        << "no hint matches: the first device marked as a loopback bridge";
    EXPECT_EQ(idOf(SystemAudioRouter::preferredLoopbackInputDevice(std::vector{devices[0]})), std::nullopt);
}

// ---- Default input

TEST_F(RouterTest, DefaultInputIsTheListedDeviceWithTheSystemsId)
{
    const auto ids = sim.addStandardDevices();
    EXPECT_EQ(idOf(router.defaultInputDevice()), ids.builtInMicrophone);
    EXPECT_EQ(router.defaultInputDevice()->name, "MacBook Pro Microphone");

    sim.overrideProperty(kAudioObjectSystemObject, kAudioHardwarePropertyDefaultInputDevice, idBytes({4711}));
    EXPECT_EQ(router.defaultInputDevice(), std::nullopt) << "an id that is no listed input device";
    sim.overrideProperty(
        kAudioObjectSystemObject, kAudioHardwarePropertyDefaultInputDevice, idBytes({ids.builtInSpeakers}));
    EXPECT_EQ(router.defaultInputDevice(), std::nullopt) << "an output-only device";
    sim.failProperty(kAudioObjectSystemObject, kAudioHardwarePropertyDefaultInputDevice);
    EXPECT_EQ(router.defaultInputDevice(), std::nullopt);
}

TEST_F(RouterTest, SettingTheDefaultInputReportsWhetherCoreAudioAccepted)
{
    const auto ids = sim.addStandardDevices();
    std::vector<std::string> announced;
    sim.onDefaultInputChanged = [&](AudioObjectID, const std::string& name) { announced.push_back(name); };

    EXPECT_TRUE(router.setDefaultInputDevice(ids.vendrelRemoteMic));
    EXPECT_EQ(sim.defaultInputDevice(), ids.vendrelRemoteMic);
    EXPECT_EQ(idOf(router.defaultInputDevice()), ids.vendrelRemoteMic);

    EXPECT_FALSE(router.setDefaultInputDevice(ids.builtInSpeakers));
    EXPECT_FALSE(router.setDefaultInputDevice(4711));
    sim.failDefaultInputChanges(kAudioHardwareUnspecifiedError);
    EXPECT_FALSE(router.setDefaultInputDevice(ids.builtInMicrophone));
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
    using List = std::vector<AudioInputDeviceOption>;
    struct Case {
        std::string what;
        List devices;
        std::string preferredName;
        std::optional<std::string> priorUID;
        std::optional<AudioObjectID> expected;
    };
    const List all{vendrel, aggregate, blackHole, usb, macBook, display, wireless};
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(idOf(SystemAudioRouter::resolveFallbackDevice(c.devices, c.preferredName, c.priorUID)), c.expected);
    }
}

// ---- Is anybody recording?

TEST_F(RouterTest, AnotherRecordingProcessCountsButThisApplicationDoesNot)
{
    EXPECT_EQ(router.hasExternalRunningInputClient(), false);

    sim.setRecording(SimAudioSystem::applicationProcessId, true);
    EXPECT_EQ(router.hasExternalRunningInputClient(), false) << "our own recording is ignored";

    sim.addProcess(777, "com.example.Player");
    sim.setOtherProcessRecording(true);
    EXPECT_EQ(router.hasExternalRunningInputClient(), true);
    EXPECT_EQ(router.hasExternalRunningInputClient(SimAudioSystem::recorderProcessId), true)
        << "excluding the recorder leaves this application, which records too";

    sim.setRecording(SimAudioSystem::applicationProcessId, false);
    EXPECT_EQ(router.hasExternalRunningInputClient(SimAudioSystem::recorderProcessId), false);
    sim.setOtherProcessRecording(false);
    EXPECT_EQ(router.hasExternalRunningInputClient(), false);
}

TEST_F(RouterTest, RecordingIsUnknownBeforeMacOS14Point2OrWithoutAProcessList)
{
    sim.setOtherProcessRecording(true);
    sim.setOperatingSystemVersion({14, 1, 2});
    EXPECT_EQ(router.hasExternalRunningInputClient(), std::nullopt);
    sim.setOperatingSystemVersion({13, 6, 0});
    EXPECT_EQ(router.hasExternalRunningInputClient(), std::nullopt);
    sim.setOperatingSystemVersion({14, 2, 0});
    EXPECT_EQ(router.hasExternalRunningInputClient(), true);
    sim.setOperatingSystemVersion({15, 0, 0});
    EXPECT_EQ(router.hasExternalRunningInputClient(), true);

    sim.failProperty(kAudioObjectSystemObject, kAudioHardwarePropertyProcessObjectList);
    EXPECT_EQ(router.hasExternalRunningInputClient(), std::nullopt);
    sim.overrideProperty(kAudioObjectSystemObject, kAudioHardwarePropertyProcessObjectList, {1, 2});
    EXPECT_EQ(router.hasExternalRunningInputClient(), std::nullopt);
}

TEST_F(RouterTest, ProcessesWithUnreadablePidOrFlagDoNotCount)
{
    sim.setOtherProcessRecording(true);
    const AudioObjectID recorder = *sim.processObject(SimAudioSystem::recorderProcessId);
    sim.failProperty(recorder, kAudioProcessPropertyPID);
    EXPECT_EQ(router.hasExternalRunningInputClient(), false);

    sim.clearPropertyFaults();
    sim.overrideProperty(recorder, kAudioProcessPropertyIsRunningInput, {1, 0});
    EXPECT_EQ(router.hasExternalRunningInputClient(), false) << "a flag must read as 4 bytes";
    sim.overrideProperty(recorder, kAudioProcessPropertyIsRunningInput, {0, 0, 0, 1});
    EXPECT_EQ(router.hasExternalRunningInputClient(), true) << "any non-zero 4-byte value";
}
