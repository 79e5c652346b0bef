/*
 * Tests BluezPowerSources, which reads BlueZ device and battery objects as power sources and
 * Bluetooth accessories. The static sourcesOf and accessoriesOf are checked on hand-built
 * BluezObjectTrees. The live tests run against BluezStandin on a private bus. Their
 * onSourcesChanged hook calls the HID monitor's refreshBattery, so a change BlueZ signals reaches
 * the monitor at once. The last test runs the whole application on a simulated machine with these
 * sources swapped in. It follows the view model's device and log rows while the standin changes
 * the remote.
 */
#include "platform/linux/BluezPowerSources.h"

#include "app/AppDelegate.h"
#include "app/AppTexts.h"
#include "app/sim/SimulatedMachine.h"
#include "input/HidRemoteMonitor.h"
#include "platform/sim/SimHidBus.h"
#include "platform/sim/SimPowerSources.h"

#include "platform/linux/support/BluezStandin.h"
#include "platform/linux/support/PrivateSystemBus.h"
#include "support/WaitableManualQueue.h"
#include "ui/RemoteBarViewModel.h"

#include <gtest/gtest.h>

using namespace tovaro;

TEST(BluezPowerSourcesTest, ConnectedDevicesWithABatteryAreSources)
{
    // Every device built here has the battery interface, with a Percentage only when a level is
    // given, and always has an Alias besides the optional Name.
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
    // One slot per connected device that has a battery interface: dev_2 is left out as
    // disconnected and dev_5 for having no battery interface. dev_3 falls back to its alias, and
    // dev_4, with no Percentage, is an empty slot.
    const auto sources = BluezPowerSources::sourcesOf(tree);
    ASSERT_EQ(sources.size(), 3u);
    // The current capacity is the Percentage as it stands, and the max capacity is given as 100.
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
    // With the tool reporting nothing, the level the monitor shows can only come from BlueZ.
    tool.setToolOutput(std::nullopt);
    HidRemoteMonitor monitor(queue, hid, sources, tool);
    // refreshBattery is called straight from the BlueZ change, which is what lets the wait for 42
    // succeed.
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

TEST(BluezPowerSourcesTest, DevicesAreAccessoriesWithTheirAliasDeviceIdAndCurrentBattery)
{
    struct Case {
        const char* what;
        BluezInterfaces interfaces;
        BluetoothAccessory expected;
    };
    // Every expected accessory shares the path and the address that the device helper sets, so
    // cases differ only in name, connection, IDs and battery.
    const auto accessory = [](std::string name, bool connected, uint16_t vendor, uint16_t product, int64_t version,
                               std::optional<int64_t> battery) {
        BluetoothAccessory a;
        a.identifier = "/org/bluez/hci0/dev_1";
        a.name = std::move(name);
        a.address = "F4:F5:D8:00:00:01";
        a.connected = connected;
        a.vendorId = vendor;
        a.productId = product;
        a.versionNumber = version;
        a.batteryLevel = battery;
        return a;
    };
    const auto device = [](BluezProperties properties, std::optional<int64_t> battery) {
        properties["Address"] = std::string("F4:F5:D8:00:00:01");
        BluezInterfaces interfaces{{bluez::deviceInterface, properties}};
        if (battery) interfaces[bluez::batteryInterface]["Percentage"] = *battery;
        return interfaces;
    };
    // Modalias is read as v<vendor>p<product>d<version> in hex of either case, with the version
    // optional, so "usb:v18D1p9450d0110" gives 0x18D1, 0x9450 and 0x0110. Anything else leaves all
    // three at 0. A battery is reported only while connected, and a missing Connected reads as
    // false.
    const std::vector<Case> cases{
        {"the alias the user gave goes before the remote's own name",
            device({{"Connected", true}, {"Name", std::string("Chromecast Remote")},
                       {"Alias", std::string("Living room")}, {"Modalias", std::string("usb:v18D1p9450d0110")}},
                23),
            accessory("Living room", true, 0x18D1, 0x9450, 0x0110, 23)},
        {"without an alias, the name",
            device({{"Connected", true}, {"Name", std::string("Chromecast Remote")},
                       {"Modalias", std::string("bluetooth:v000Fp1200d1436")}},
                std::nullopt),
            accessory("Chromecast Remote", true, 0x000F, 0x1200, 0x1436, std::nullopt)},
        {"a level left from before the link went away is not current",
            device({{"Connected", false}, {"Alias", std::string("Living room")}}, 15),
            accessory("Living room", false, 0, 0, 0, std::nullopt)},
        {"a modalias that is not a device id tells none",
            device({{"Connected", true}, {"Alias", std::string("Kbd")}, {"Modalias", std::string("usb:v18D1x9450")}},
                std::nullopt),
            accessory("Kbd", true, 0, 0, 0, std::nullopt)},
        {"lower-case digits and no version",
            device({{"Alias", std::string("Kbd")}, {"Modalias", std::string("usb:v18d1p9450")}}, std::nullopt),
            accessory("Kbd", false, 0x18D1, 0x9450, 0, std::nullopt)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BluezObjectTree tree;
        tree.reset({{"/org/bluez/hci0/dev_1", c.interfaces}});
        const auto accessories = BluezPowerSources::accessoriesOf(tree);
        ASSERT_EQ(accessories.size(), 1u);
        EXPECT_EQ(accessories[0], c.expected);
    }

    BluezObjectTree tree;
    // The adapter has no device interface and is not listed. A device with only UUIDs gets an
    // empty name and its service UUIDs as given.
    tree.reset({{"/org/bluez/hci0", {{bluez::adapterInterface, {{"Powered", true}}}}},
        {"/org/bluez/hci0/dev_1",
            {{bluez::deviceInterface,
                {{"UUIDs", std::vector<std::string>{"00001812-0000-1000-8000-00805f9b34fb"}}}}}}});
    const auto accessories = BluezPowerSources::accessoriesOf(tree);
    ASSERT_EQ(accessories.size(), 1u) << "the adapter is no accessory";
    EXPECT_EQ(accessories[0].serviceUUIDs, std::vector<std::string>{"00001812-0000-1000-8000-00805f9b34fb"});
    EXPECT_EQ(accessories[0].name, "");
}

// The application with the remote BlueZ holds and no HID node for it: what BlueZ tells of the
// remote (connected, its alias, its battery) is the view model's device and leaves rows, as the
// stand-in changes it while it runs.
TEST(BluezRemoteStateTest, TheViewModelShowsTheRemoteAsBluezTellsIt)
{
    test::PrivateSystemBus bus;
    ASSERT_FALSE(bus.address().empty());
    test::BluezStandin standin(bus.address(), {}, 87);
    ASSERT_FALSE(standin.devicePath().empty());

    test::WaitableManualQueue queue;
    BluezPowerSources sources(queue, bus.address());
    sim::SimulatedMachine machine(queue);
    // The machine's own power tool reports nothing, and overrides swaps in the live BlueZ sources
    // for the app.
    machine.power.setToolOutput(std::nullopt);
    sim::PortOverrides overrides;
    overrides.powerSources = &sources;
    AppDelegate delegate(machine.environment(overrides));
    // The app's own HID monitor is hooked up to BlueZ changes, as in the battery test above.
    sources.onSourcesChanged = [&] { delegate.hidMonitor().refreshBattery(); };
    delegate.applicationDidFinishLaunching();
    RemoteBarViewModel& vm = *delegate.vm();

    // Waits until the view model shows a connected remote with this name and battery, and returns
    // runUntil's result for the asserts.
    const auto shows = [&](const std::string& name, std::optional<int> battery) {
        return queue.runUntil([&] {
            const RemoteDeviceInfo& device = vm.deviceInfo.get();
            return device.connected && device.name == name && device.batteryPercent == battery;
        });
    };
    ASSERT_TRUE(shows("Chromecast Remote", 87));
    EXPECT_EQ(vm.deviceInfo->address, "F4:F5:D8:00:00:01");
    EXPECT_EQ(vm.deviceInfo->versionNumber, 0x0110);
    ASSERT_EQ(standin.ask({{"cmd", "battery"}, {"percent", 23}}), "ok");
    ASSERT_TRUE(shows("Chromecast Remote", 23));
    ASSERT_EQ(standin.ask({{"cmd", "battery"}, {"percent", 15}}), "ok");
    ASSERT_TRUE(shows("Chromecast Remote", 15));
    // The alias replaces the name as soon as BlueZ reports it, as accessoriesOf ranks the alias
    // above the name.
    ASSERT_EQ(standin.ask({{"cmd", "alias"}, {"name", "Living room"}}), "ok");
    ASSERT_TRUE(shows("Living room", 15));
    ASSERT_EQ(standin.ask({{"cmd", "disconnect"}}), "ok");
    ASSERT_TRUE(queue.runUntil([&] { return !vm.deviceInfo->connected; }));
    // On disconnect the device info returns to its default value rather than keeping the last
    // values marked disconnected.
    EXPECT_EQ(vm.deviceInfo.get(), RemoteDeviceInfo{});
    ASSERT_EQ(standin.ask({{"cmd", "reconnect"}}), "ok");
    // After the reconnect, BlueZ supplies the alias and the last battery again.
    ASSERT_TRUE(shows("Living room", 15));

    namespace texts = appTexts::lifecycle;
    // The log is walked from its end, so the rows come oldest first. Apart from monitorsStarted,
    // the system rows must be the five link events in the order the standin caused them. The
    // disconnect row carries only the name, and battery rows only the percent.
    std::vector<std::pair<std::string, std::string>> rows;
    const auto& logs = vm.logs.get();
    for (auto row = logs.rbegin(); row != logs.rend(); ++row) // newest first
        if (row->channel == SignalChannel::system && row->event != texts::monitorsStarted)
            rows.emplace_back(row->event, row->actionSummary);
    const std::vector<std::pair<std::string, std::string>> expected{
        {std::string(texts::linkConnected), "Chromecast Remote · 87%"},
        {std::string(texts::linkBattery), "23%"},
        {std::string(texts::linkBattery), "15%"},
        {std::string(texts::linkDisconnected), "Living room"},
        {std::string(texts::linkReconnected), "Living room · 15%"},
    };
    EXPECT_EQ(rows, expected);

    // The app is terminated before the hook is cleared. Clearing it keeps a later BlueZ signal
    // from calling into the delegate, which is destroyed before sources.
    delegate.applicationWillTerminate();
    sources.onSourcesChanged = nullptr;
}
