#include "platform/linux/BluezPowerSources.h"

#include "input/HidRemoteMonitor.h"
#include "platform/sim/SimHidBus.h"
#include "platform/sim/SimPowerSources.h"

#include "platform/linux/support/BluezStandin.h"
#include "platform/linux/support/PrivateSystemBus.h"
#include "support/WaitableManualQueue.h"

#include <gtest/gtest.h>

using namespace tovaro;

TEST(BluezPowerSourcesTest, ConnectedDevicesWithABatteryAreSources)
{
    auto device = [](bool connected, std::optional<std::string> name, std::optional<int64_t> level) {
        BluezInterfaces interfaces;
        interfaces[bluez::deviceInterface]["Connected"] = connected;
        interfaces[bluez::deviceInterface]["Alias"] = std::string("alias");
        if (name) interfaces[bluez::deviceInterface]["Name"] = *name;
        interfaces[bluez::batteryInterface] = {};
        if (level) interfaces[bluez::batteryInterface]["Percentage"] = *level;
        return interfaces;
    };
    BluezObjectTree tree;
    tree.reset({
        {"/org/bluez/hci0/dev_1", device(true, "Chromecast Remote", 87)},
        {"/org/bluez/hci0/dev_2", device(false, "Headphones", 50)},
        {"/org/bluez/hci0/dev_3", device(true, std::nullopt, 12)},
        {"/org/bluez/hci0/dev_4", device(true, "Mouse", std::nullopt)},
        {"/org/bluez/hci0/dev_5", {{bluez::deviceInterface, {{"Connected", true}, {"Name", std::string("Kbd")}}}}},
    });
    const auto sources = BluezPowerSources::sourcesOf(tree);
    ASSERT_EQ(sources.size(), 3u);
    EXPECT_EQ(sources[0],
        (PropertyDictionary{{kPowerSourceNameKey, std::string("Chromecast Remote")},
            {kPowerSourceCurrentCapacityKey, int64_t{87}}, {kPowerSourceMaxCapacityKey, int64_t{100}}}));
    EXPECT_EQ(sources[1]->at(kPowerSourceNameKey), PropertyValue(std::string("alias")));
    EXPECT_FALSE(sources[2]);
}

// The remote's battery reaches the HID monitor through the power-source port it already reads,
// and a change BlueZ reports is taken in without waiting for the monitor's next poll.
TEST(BluezPowerSourcesTest, TheRemotesBatteryReachesTheMonitorAndFollowsChanges)
{
    test::PrivateSystemBus bus;
    ASSERT_FALSE(bus.address().empty());
    test::BluezStandin standin(bus.address(), {}, 87);
    ASSERT_FALSE(standin.devicePath().empty());

    test::WaitableManualQueue queue;
    BluezPowerSources sources(queue, bus.address());
    SimHidBus hid(queue);
    SimPowerSources tool(queue);
    tool.setToolOutput(std::nullopt);
    HidRemoteMonitor monitor(queue, hid, sources, tool);
    sources.onSourcesChanged = [&] { monitor.refreshBattery(); };
    HidDeviceInfo remote;
    remote.vendorId = 0x18D1;
    remote.productId = 0x9450;
    remote.product = "Chromecast Remote";
    hid.attach(remote);
    monitor.start();

    ASSERT_TRUE(queue.runUntil([&] { return monitor.currentInfo().batteryPercent == 87; }));
    ASSERT_EQ(standin.ask({{"cmd", "battery"}, {"percent", 42}}), "ok");
    ASSERT_TRUE(queue.runUntil([&] { return monitor.currentInfo().batteryPercent == 42; }));
    monitor.stop();
}
