/*
 * Drives a SimulatedWorld, which runs the application delegate on a simulated machine, with
 * scenario events. It checks what reaches the view model, the machine's services, the config file
 * and the transcript. Most tests call launch, apply an event stamped with a time, then call
 * advanceTo a later time so the event's queued effects run. Some effects, such as log lines,
 * Bluetooth state and config changes, are visible right after apply. The last tests run whole
 * parsed scenarios, covering quit and what happens to temporary and given homes.
 */
#include "app/sim/SimulatedWorld.h"

#include "app/AppDelegate.h"
#include "core/Files.h"
#include "model/AppConfig.h"
#include "support/TempDir.h"
#include "ui/RemoteBarViewModel.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace tovaro;
using namespace tovaro::sim;
namespace fs = std::filesystem;

namespace {

// Wraps an action into a ScenarioEvent at time t; every event built by this helper has 1 as its
// second field.
ScenarioEvent event(double t, ScenarioAction action)
{
    return ScenarioEvent{t, 1, std::move(action)};
}

// Each fixture test gets its own temporary home and a transcript writing into out, which tests can
// search. world is declared last, so it is built after, and destroyed before, the transcript and
// directory it uses.
struct WorldFixture : testing::Test {
    test::TempDir dir;
    std::ostringstream out;
    Transcript transcript{out};
    SimulatedWorld world{transcript, SimulatedWorld::Options{dir.path(), std::nullopt, {}}};
};

} // namespace

TEST_F(WorldFixture, TheRemotesIdentityReachesTheApplicationAndLeavesWithIt)
{
    world.launch();
    RemoteAttach attach;
    attach.name = "Living Room Remote";
    attach.manufacturer = "zhuhai_jieli";
    attach.versionNumber = 283;
    attach.firmware = "26.7";
    attach.serial = "SN-1";
    attach.address = "a4-c1-38-5e-21-07";
    attach.physicalUUID = "3f2a9c1e-7b4d";
    attach.battery = 64;
    // The attach is stamped 0.5 and only takes effect once the queue is advanced past that time.
    world.apply(event(0.5, attach));
    world.advanceTo(1);
    const RemoteDeviceInfo& info = world.delegate().vm()->deviceInfo.get();
    EXPECT_TRUE(info.connected);
    EXPECT_EQ(info.name, "Living Room Remote");
    EXPECT_EQ(info.manufacturer, "zhuhai_jieli");
    EXPECT_EQ(info.versionNumber, 283);
    EXPECT_EQ(info.firmware, "26.7");
    EXPECT_EQ(info.serial, "SN-1");
    EXPECT_EQ(info.address, "a4-c1-38-5e-21-07");
    EXPECT_EQ(info.batteryPercent, 64);
    // The HID monitor reports the physical UUID in upper case, although it was attached in lower
    // case.
    EXPECT_EQ(world.delegate().hidMonitor().physicalUUID(), "3F2A9C1E-7B4D");
    ASSERT_NE(world.remote(), nullptr);
    EXPECT_TRUE(world.bluetooth().isAttached(*world.remote()));

    world.apply(event(2, RemoteDetach{}));
    world.advanceTo(3);
    EXPECT_FALSE(world.delegate().vm()->deviceInfo->connected);
    EXPECT_EQ(world.remote(), nullptr);
    EXPECT_EQ(world.remoteDevice(), nullptr);
}

// A remote the Bluetooth stack gives no HID device is the application's remote all the same,
// with rows for its link; an HID device that comes meanwhile gives the record.
TEST_F(WorldFixture, TheRemotesBluetoothLinkWithoutAnHidDeviceReachesTheApplication)
{
    world.launch();
    // A connected link's name, version and battery reach deviceInfo with no HID device present.
    BluetoothLink link{true, "Living room", "F4:F5:D8:00:00:01", int64_t{272}, int64_t{23}};
    world.apply(event(0.5, link));
    world.advanceTo(1);
    const auto& vm = *world.delegate().vm();
    EXPECT_TRUE(vm.deviceInfo->connected);
    EXPECT_EQ(vm.deviceInfo->name, "Living room");
    EXPECT_EQ(vm.deviceInfo->batteryPercent, 23);
    EXPECT_EQ(vm.deviceInfo->versionNumber, 272);

    // Re-applying the same link with a new battery only updates the percentage, and the log
    // records it as a battery row rather than a new connection.
    link.battery = 15;
    world.apply(event(2, link));
    world.advanceTo(3);
    EXPECT_EQ(vm.deviceInfo->batteryPercent, 15);
    RemoteAttach attach;
    attach.name = "Chromecast Remote";
    world.apply(event(4, attach));
    world.advanceTo(5);
    EXPECT_EQ(vm.deviceInfo->name, "Chromecast Remote");
    world.apply(event(6, RemoteDetach{}));
    // Removing the HID device and sending an empty link at the same moment returns deviceInfo to
    // its default value.
    world.apply(event(6, BluetoothLink{}));
    world.advanceTo(7);
    EXPECT_EQ(vm.deviceInfo.get(), RemoteDeviceInfo{});

    std::vector<std::string> rows;
    // Reading the logs from the back gives the system rows in the order they happened, starting
    // with the listener's start row.
    for (auto row = vm.logs->rbegin(); row != vm.logs->rend(); ++row)
        if (row->channel == SignalChannel::system) rows.push_back(row->event + "|" + row->actionSummary);
    const std::vector<std::string> expected{
        "监听已启动|IOHID + BTLEServer + ATVV", "已连接|Living room · 23%", "电量|15%", "未连接|Living room"};
    EXPECT_EQ(rows, expected);
}

TEST_F(WorldFixture, WithoutARemoteReportsGoNowhere)
{
    world.launch();
    // A report sent with no remote attached is dropped: nothing is posted and the packet counter
    // stays at zero.
    world.apply(event(0.5, HidReport{1, {0x07}}));
    world.advanceTo(1);
    EXPECT_TRUE(world.eventPoster().posted().empty());
    EXPECT_EQ(world.delegate().vm()->iohidPacketCount.get(), 0);
}

TEST_F(WorldFixture, LogLinesTakeTheLogMonitorsPath)
{
    world.launch();
    // Log lines take effect as soon as they are applied, with no advance. A redacted payload sets
    // the flag and the counter, and the next decodable payload clears the flag and yields an
    // active code.
    world.apply(event(0.5, LogLine{"Updated input report for ID #1: <private>"}));
    EXPECT_TRUE(world.delegate().vm()->isLogRedacted.get());
    EXPECT_EQ(world.delegate().vm()->redactedCount.get(), 1);
    world.apply(event(0.6, LogLine{"Updated input report for ID #1: {length = 1, bytes = 0x07}"}));
    EXPECT_EQ(world.delegate().vm()->decodedLogPacketCount.get(), 1);
    EXPECT_FALSE(world.delegate().vm()->isLogRedacted.get());
    EXPECT_EQ(world.delegate().vm()->lastActiveCode.get(), "0x0041");
}

TEST_F(WorldFixture, BluetoothAndRecordingEventsChangeTheSimulatedMachine)
{
    world.launch();
    // Bluetooth state strings become the simulated central's state, and unauthorized also shows up
    // through the permissions port.
    world.apply(event(0.5, BluetoothState{"poweredOff"}));
    EXPECT_EQ(world.bluetooth().state(), BleManagerState::poweredOff);
    world.apply(event(0.6, BluetoothState{"unauthorized"}));
    EXPECT_EQ(world.bluetooth().state(), BleManagerState::unauthorized);
    EXPECT_EQ(world.permissions().bluetoothState(), Permissions::BluetoothState::unauthorized);
    world.apply(event(0.7, Recording{true}));
    EXPECT_TRUE(world.audio().hasProcess(SimAudioSystem::recorderProcessId));
}

TEST_F(WorldFixture, AConfigEventIsAppliedAndSavedLikeAnEditInTheSettings)
{
    world.launch();
    // The object lists only some keys. The result is saved to the config file and is also written
    // to the transcript as a config line.
    world.apply(event(0.5, ConfigChange{nlohmann::json{{"longPressMs", 120}, {"enabled", false}}}));
    EXPECT_EQ(world.delegate().vm()->config->longPressMs, 120);
    auto saved = AppConfig::decode(files::read(world.configFile()).value_or(""));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->longPressMs, 120);
    EXPECT_FALSE(saved->enabled);
    EXPECT_NE(out.str().find("\"config\":{"), std::string::npos);
}

TEST_F(WorldFixture, QuitEndsTheRunWithTheShutdownSequence)
{
    // The event at t=2 must never run: the queue stops at 1, and no open line appears in the
    // transcript.
    Scenario scenario = Scenario::parse("{\"t\":1,\"ui\":\"quit\"}\n{\"t\":2,\"ui\":\"openBluetoothSettings\"}\n");
    world.run(scenario);
    EXPECT_TRUE(world.isTerminated());
    EXPECT_TRUE(world.delegate().isTerminated());
    EXPECT_DOUBLE_EQ(world.queue().now(), 1);
    EXPECT_EQ(out.str().find("\"open\""), std::string::npos);
}

TEST(SimulatedWorld, ATemporaryHomeIsRemovedAfterTheRunAndAGivenOneIsKept)
{
    std::ostringstream out;
    Transcript transcript(out);
    fs::path temporary;
    {
        // Default options give a temporary home that lasts only as long as the world. A run ending
        // on an end event still leaves the config file written there.
        SimulatedWorld world(transcript, {});
        temporary = world.home();
        EXPECT_EQ(world.configFile(), temporary / ".config/Tovaro/mappings.json");
        world.run(Scenario::parse("{\"t\":0.1,\"end\":true}"));
        EXPECT_TRUE(fs::exists(world.configFile()));
    }
    EXPECT_FALSE(fs::exists(temporary));

    test::TempDir dir;
    fs::path config = dir / "elsewhere.json";
    {
        // A given home and a given config file both survive the world.
        SimulatedWorld world(transcript, SimulatedWorld::Options{dir / "home", config, {}});
        world.run(Scenario::parse("{\"t\":0.1,\"end\":true}"));
        EXPECT_EQ(world.configFile(), config);
    }
    EXPECT_TRUE(fs::exists(dir / "home"));
    EXPECT_TRUE(fs::exists(config));
}
