/*
 * Drives the HID remote monitor through a simulated HID bus and simulated power sources on a
 * manual main queue, so each test decides when queued work and timers run. The fixture records
 * every callback the monitor raises. The tests then compare those lists and the monitor's current
 * record after calling runPending() or advance(). The cases cover: which device is attached and
 * which replaces it; how input reports become usage events; failures to open a device or start the
 * watch; battery levels from power sources, from device info and from a fallback status tool; and
 * the record kept from the remote's Bluetooth link when no HID device is present.
 */
#include "input/HidRemoteMonitor.h"

#include "core/ManualMainQueue.h"
#include "platform/sim/SimHidBus.h"
#include "platform/sim/SimPowerSources.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace tovaro;

namespace {

// One recorded usage event. The defaulted equality lets a whole expected event be compared in a
// single check.
struct UsageEvent {
    uint16_t usage;
    int64_t reportID;
    std::vector<uint8_t> bytes;
    bool operator==(const UsageEvent&) const = default;
};

// The remote as a Bluetooth stack tells of it: by its device id, or only by its voice service.
BluetoothAccessory remoteAccessory(bool connected, const std::string& name, std::optional<int64_t> battery)
{
    // Every field except connection, name and battery level is fixed, so successive calls describe
    // the same remote and the monitor can follow them as a single link.
    BluetoothAccessory accessory;
    accessory.identifier = "/org/bluez/hci0/dev_F4_F5_D8_00_00_01";
    accessory.name = name;
    accessory.address = "F4:F5:D8:00:00:01";
    accessory.connected = connected;
    accessory.vendorId = 0x18D1;
    accessory.productId = 0x9450;
    accessory.versionNumber = 0x0110;
    accessory.batteryLevel = battery;
    return accessory;
}

// A fully described HID remote in which only the product name and physical id vary. The id is
// given in lower case so tests can see it upper-cased.
HidDeviceInfo remoteInfo(const std::string& product, const std::string& uuid)
{
    HidDeviceInfo info;
    info.vendorId = 0x18D1;
    info.productId = 0x9450;
    info.product = product;
    info.physicalDeviceID = uuid;
    info.manufacturer = "Google";
    info.serialNumber = "SN-1";
    info.bluetoothAddress = "aa-bb-cc-dd-ee-ff";
    info.releaseNumber = 0x0110;
    info.firmwareRevision = "1.0.3";
    return info;
}

// Builds the monitor on the simulated queue, bus and power sources, and appends whatever each
// callback raises to a list that the tests inspect.
class HidRemoteMonitorTest : public ::testing::Test {
protected:
    HidRemoteMonitorTest()
    {
        // With no tool output the fallback status query yields nothing. Unless a test sets output,
        // levels therefore come only from power sources, device info or the link.
        power.setToolOutput(std::nullopt);
        // The same simulated power object is passed for both power arguments. The monitor is
        // declared after the bus and power sources, so it is destroyed before them.
        monitor = std::make_unique<HidRemoteMonitor>(main, bus, power, power);
        monitor->onDeviceInfoChanged = [this](const RemoteDeviceInfo& info) { infos.push_back(info); };
        monitor->onUsageEvent = [this](uint16_t usage, int64_t reportID, const std::vector<uint8_t>& bytes) {
            events.push_back({usage, reportID, bytes});
        };
        monitor->onStatusNote = [this](const std::string& text, bool warning) {
            notes.push_back(text);
            // Every note the monitor raises in these tests is expected to be a warning.
            EXPECT_TRUE(warning);
        };
        monitor->onAccessDenied = [this](bool denied) { accessDenied.push_back(denied); };
        monitor->onLinkChanged = [this](RemoteLinkChange change, const RemoteDeviceInfo& link) {
            linkChanges.push_back({change, link});
        };
    }

    // The accessories change and the power sources say so.
    void setAccessories(std::vector<BluetoothAccessory> accessories)
    {
        // refreshBattery() queues its work rather than running it, so runPending() is what lets
        // the monitor read the new list.
        power.setBluetoothAccessories(std::move(accessories));
        monitor->refreshBattery();
        main.runPending();
    }

    std::shared_ptr<SimHidDevice> attachRemote(const std::string& product = "Chromecast Remote",
        const std::string& uuid = "0a1b2c3d-0000-4000-8000-00aabbccddee")
    {
        // Each call adds a new device to the bus; a started watch sees it on the next run of the
        // queue.
        return bus.attach(remoteInfo(product, uuid));
    }

    void startAndSettle()
    {
        monitor->start();
        // start() leaves matching and opening to queued work, which runPending() carries out.
        main.runPending();
    }

    // Declared first, so it is built before, and destroyed after, the bus and power sources that
    // take it.
    ManualMainQueue main;
    SimHidBus bus{main};
    SimPowerSources power{main};
    std::unique_ptr<HidRemoteMonitor> monitor;
    std::vector<RemoteDeviceInfo> infos;
    std::vector<UsageEvent> events;
    std::vector<std::string> notes;
    std::vector<bool> accessDenied;
    std::vector<std::pair<RemoteLinkChange, RemoteDeviceInfo>> linkChanges;
};

} // namespace

TEST_F(HidRemoteMonitorTest, AttachesOneOfTwoMatchingRemotesAndTheOtherWhenTheFirstIsRemoved)
{
    // Both remotes match. Which one gets opened is not fixed, so the test works out which one it
    // was.
    auto first = attachRemote("Remote A", "aaaa-1");
    auto second = attachRemote("Remote B", "bbbb-2");
    startAndSettle();

    ASSERT_TRUE(monitor->hasDevice());
    EXPECT_EQ(first->isOpen() + second->isOpen(), 1);
    auto attached = first->isOpen() ? first : second;
    auto other = attached == first ? second : first;
    const auto attachedName = attached->info().product.value();
    EXPECT_EQ(monitor->currentInfo().name, attachedName);
    EXPECT_TRUE(monitor->isDeviceOpened());

    bus.remove(attached);
    main.runPending();
    EXPECT_TRUE(other->isOpen());
    EXPECT_NE(monitor->currentInfo().name, attachedName);
    EXPECT_TRUE(monitor->currentInfo().connected);
    // The physical id is reported upper-cased, so bbbb-2 becomes BBBB-2.
    EXPECT_EQ(monitor->physicalUUID(), attached == first ? "BBBB-2" : "AAAA-1");
    // On the way the default record was published: the user sees the remote go and come.
    ASSERT_GE(infos.size(), 3u);
    // The published sequence is at least: first attach, default record on removal, second attach.
    // That makes the second-to-last entry the default record.
    EXPECT_EQ(infos[infos.size() - 2], RemoteDeviceInfo{});
}

TEST_F(HidRemoteMonitorTest, RemovingADeviceThatIsNotTheAttachedOneChangesNothing)
{
    auto remote = attachRemote();
    auto spare = attachRemote("Spare");
    startAndSettle();
    auto attached = remote->isOpen() ? remote : spare;
    auto other = attached == remote ? spare : remote;
    auto before = infos.size();
    // The generation counter shows whether any detach and re-attach took place.
    auto generation = monitor->deviceGeneration();

    bus.remove(other);
    main.runPending();
    EXPECT_EQ(infos.size(), before);
    EXPECT_EQ(monitor->deviceGeneration(), generation);
    EXPECT_TRUE(attached->isOpen());
}

TEST_F(HidRemoteMonitorTest, WatchesOnlyTheRemotesVendorAndProduct)
{
    HidDeviceInfo keyboardInfo;
    keyboardInfo.vendorId = 0x05AC;
    // The product id is the same as the remote's but the vendor id differs, so matching needs both
    // ids.
    keyboardInfo.productId = 0x9450;
    keyboardInfo.product = "Keyboard";
    auto keyboard = bus.attach(keyboardInfo);
    startAndSettle();
    EXPECT_FALSE(monitor->hasDevice());
    EXPECT_TRUE(infos.empty());

    auto remote = attachRemote();
    // A remote attached after start is found by the running watch.
    main.runPending();
    EXPECT_TRUE(remote->isOpen());
    EXPECT_FALSE(keyboard->isOpen());
}

TEST_F(HidRemoteMonitorTest, ReadsTheIdentityFromTheDeviceInfo)
{
    HidDeviceInfo given;
    given.vendorId = 0x18D1;
    given.productId = 0x9450;
    given.physicalDeviceID = "0a1b2c3d-0000-4000-8000-00aabbccddee";
    given.serialNumber = "SN-9";
    given.bluetoothAddress = "11-22-33-44-55-66";
    given.releaseNumber = 283;
    given.firmwareRevision = "26.7";
    auto remote = bus.attach(given);
    startAndSettle();

    auto& info = monitor->currentInfo();
    EXPECT_TRUE(info.connected);
    // With no product name the default name is used, and a missing manufacturer becomes an empty
    // string.
    EXPECT_EQ(info.name, "Tovaro"); // no product name
    EXPECT_EQ(info.manufacturer, "");
    EXPECT_EQ(info.serial, "SN-9");
    EXPECT_EQ(info.address, "11-22-33-44-55-66");
    EXPECT_EQ(info.versionNumber, 283);
    EXPECT_EQ(info.firmware, "26.7");
    // 283 is 0x11B, shown as four upper-case hex digits.
    EXPECT_EQ(info.versionHex(), "0x011B");
    EXPECT_TRUE(info.isKnownShortPacketBatch());
    EXPECT_EQ(monitor->physicalUUID(), "0A1B2C3D-0000-4000-8000-00AABBCCDDEE");

    // The next remote's identity replaces it entirely: what it does not give is absent.
    bus.remove(remote);
    auto newerInfo = remoteInfo("Chromecast Remote", "");
    newerInfo.firmwareRevision = "2.0";
    // Clearing the id means the new record has none, rather than keeping the previous remote's.
    newerInfo.physicalDeviceID.reset();
    newerInfo.product = "";
    bus.attach(newerInfo);
    main.runPending();
    EXPECT_EQ(monitor->currentInfo().firmware, "2.0");
    EXPECT_EQ(monitor->currentInfo().name, "") << "an empty name is a name";
    EXPECT_EQ(monitor->physicalUUID(), std::nullopt);
}

TEST_F(HidRemoteMonitorTest, TurnsInputReportsIntoUsageEvents)
{
    auto remote = attachRemote();
    startAndSettle();
    ASSERT_TRUE(monitor->isDeviceOpened());
    EXPECT_EQ(remote->maxReportLength(), 64u);

    struct Case {
        const char* name;
        uint32_t reportID;
        std::vector<uint8_t> report;
        std::optional<UsageEvent> expected;
    };
    // The 64-byte limit counts the leading report id byte. long64 fits the remote's maximum report
    // length of 64; long65 is one byte over and is dropped.
    std::vector<uint8_t> long64(64, 0x00), long65(65, 0x00);
    long64[0] = 0x02, long64[1] = 0xE9;
    long65[0] = 0x02, long65[1] = 0xE9;
    // For report 1, a leading byte equal to the id is stripped and the remaining key index maps to
    // a usage: 0x03 gives 0x0042, 0x00 gives a release with usage 0, and 0x7F gives nothing. For
    // report 2 the usage is read from the payload after the id, so 0xE9 gives 0x00E9. Report 3
    // produces no event.
    const Case cases[] = {
        {"report id repeated in front", 1, {0x01, 0x03}, UsageEvent{0x0042, 1, {0x03}}},
        {"payload only", 1, {0x03}, UsageEvent{0x0042, 1, {0x03}}},
        {"release", 1, {0x00}, UsageEvent{0, 1, {0x00}}},
        {"consumer usage", 2, {0x02, 0xE9, 0x00}, UsageEvent{0x00E9, 2, {0xE9, 0x00}}},
        {"64 bytes fit", 2, long64, UsageEvent{0x00E9, 2, std::vector<uint8_t>(long64.begin() + 1, long64.end())}},
        {"65 bytes do not", 2, long65, std::nullopt},
        {"unknown report id", 3, {0x03, 0x01}, std::nullopt},
        {"unknown key index", 1, {0x7F}, std::nullopt},
    };
    for (auto& c : cases) {
        // The list is cleared for each case, so an earlier event cannot mask a dropped report.
        events.clear();
        bus.sendInputReport(remote, c.reportID, c.report);
        main.runPending();
        if (c.expected) {
            ASSERT_EQ(events.size(), 1u) << c.name;
            EXPECT_EQ(events[0], *c.expected) << c.name;
        } else {
            EXPECT_TRUE(events.empty()) << c.name;
        }
    }
}

TEST_F(HidRemoteMonitorTest, OpenRefusedForLackOfPermissionKeepsTheRemoteShownButDeliversNothing)
{
    auto remote = attachRemote();
    // The open fails with the access-denied kind, which the monitor reports through its own
    // callback as well as in the note.
    remote->setOpenError(HidError::Kind::accessDenied);
    startAndSettle();

    // The remote stays in the record as connected even though nothing can be read from it.
    EXPECT_TRUE(monitor->currentInfo().connected);
    EXPECT_FALSE(monitor->isDeviceOpened());
    EXPECT_EQ(accessDenied, std::vector<bool>{true});
    EXPECT_EQ(notes, std::vector<std::string>{"IOHID 无法打开遥控器 (-536870174)"});

    bus.sendInputReport(remote, 1, {0x03});
    main.runPending();
    EXPECT_TRUE(events.empty());

    // Once permitted, the next attach opens it and says so.
    remote->setOpenError(std::nullopt);
    // Calling start() again re-runs the watch and so attempts the open once more.
    monitor->start();
    main.runPending();
    EXPECT_TRUE(monitor->isDeviceOpened());
    // A successful open after a denial raises the callback again, this time with false.
    EXPECT_EQ(accessDenied, (std::vector<bool>{true, false}));
    bus.sendInputReport(remote, 1, {0x03});
    main.runPending();
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(HidRemoteMonitorTest, OtherOpenFailuresAreNotedWithoutClaimingMissingPermission)
{
    auto remote = attachRemote();
    remote->setOpenError(HidError::Kind::busy);
    startAndSettle();
    EXPECT_TRUE(accessDenied.empty());
    // Only the note is raised; this error kind gives a different code in the same text.
    EXPECT_EQ(notes, std::vector<std::string>{"IOHID 无法打开遥控器 (-536870203)"});
    EXPECT_TRUE(monitor->currentInfo().connected);

    // A device whose open failed is released without being closed.
    monitor->stop();
    EXPECT_EQ(remote->closeCalls(), 0);
}

TEST_F(HidRemoteMonitorTest, AWatchThatCannotStartStopsTheMonitorWithoutABatteryPoll)
{
    attachRemote();
    // The watch itself fails, so start() gives up instead of waiting for devices.
    bus.setWatchError(HidError::Kind::failed);
    startAndSettle();

    EXPECT_EQ(notes, std::vector<std::string>{"IOHID 无法启动 (-536870212)"});
    EXPECT_FALSE(monitor->isStarted());
    EXPECT_FALSE(monitor->hasDevice());
    EXPECT_EQ(bus.watchCount(), 0u);
    // Three poll intervals pass with no snapshot taken, so a failed start sets up no battery
    // timer.
    main.advance(HidRemoteMonitor::batteryPollInterval * 3);
    EXPECT_EQ(power.snapshotsTaken(), 0);

    // The next start tries again.
    bus.setWatchError(std::nullopt);
    startAndSettle();
    EXPECT_TRUE(monitor->isDeviceOpened());
}

TEST_F(HidRemoteMonitorTest, PowerSourcesGiveTheBatteryLevelInListOrder)
{
    struct Case {
        const char* name;
        std::vector<std::optional<PropertyDictionary>> sources;
        std::optional<int> expected;
    };
    // Shorthand for a power-source entry with a name, a current capacity and an optional max.
    auto source = [](const std::string& name, int64_t current, std::optional<int64_t> max = std::nullopt) {
        return SimPowerSources::accessory(name, current, max);
    };
    // These entries are built by hand so they can carry strings where numbers are expected, or
    // leave out the name.
    PropertyDictionary textCapacity{
        {"Name", std::string("Chromecast Remote")}, {"Current Capacity", std::string("45")}};
    PropertyDictionary fractional{
        {"Name", std::string("Chromecast")}, {"Current Capacity", int64_t{1}}, {"Max Capacity", int64_t{8}}};
    PropertyDictionary textMax{{"Name", std::string("Living Room Remote")}, {"Current Capacity", int64_t{45}},
        {"Max Capacity", std::string("90")}};
    PropertyDictionary noName{{"Current Capacity", int64_t{10}}};
    // The percent is current times 100 over max, rounded half away from zero: 45 of 90 gives 50,
    // and 1 of 8 gives 12.5 and so 13. A missing or non-numeric max counts as 100. A max of 0, a
    // capacity given as text, or a result above 100 skips that source, and the next qualifying
    // source in list order is used. Sources qualify by name in any letter case; the unrelated
    // names are skipped.
    const Case cases[] = {
        {"current of max", {source("Living Room Remote", 45, 90)}, 50},
        {"no max counts as 100", {source("living room remote battery", 45)}, 45},
        {"max 0 skips the source", {source("Living Room Remote", 45, 0), source("Chromecast", 30, 100)}, 30},
        {"only max 0", {source("Living Room Remote", 45, 0)}, std::nullopt},
        {"a max that is no number counts as 100", {textMax}, 45},
        {"the name Chromecast qualifies", {source("Internal Battery", 99, 100), source("CHROMECAST remote", 70)}, 70},
        {"unrelated names do not", {source("Internal Battery", 99, 100), source("Magic Mouse", 20)}, std::nullopt},
        {"capacity as text skips", {textCapacity, source("Chromecast", 33)}, 33},
        {"above 100 skips", {source("Chromecast", 150, 100), source("Living Room Remote", 60)}, 60},
        {"halves round away from zero", {fractional}, 13},
        {"sources without a description or name", {std::nullopt, noName, source("Chromecast", 12)}, 12},
    };
    for (auto& c : cases) {
        power.setSources(c.sources);
        // The remote is attached under this name, so a source carrying the same name in any letter
        // case qualifies.
        auto remote = attachRemote("Living Room Remote");
        startAndSettle();
        EXPECT_EQ(monitor->currentInfo().batteryPercent, c.expected) << c.name;
        // Each case stops the monitor and removes the remote, so the next case starts from an
        // empty bus.
        monitor->stop();
        bus.remove(remote);
        main.runPending();
    }
}

TEST_F(HidRemoteMonitorTest, DeviceBatteryLevelIsUsedOnlyWithinZeroToHundred)
{
    struct Case {
        std::optional<int64_t> value;
        std::optional<int> expected;
    };
    const Case cases[]
        = {{77, 77}, {101, std::nullopt}, {-1, std::nullopt}, {std::nullopt, std::nullopt}, {0, 0}, {100, 100}};
    for (auto& c : cases) {
        auto remote = attachRemote();
        // The level is set on the bus device before start, so the attach reads it. 0 and 100 are
        // kept; 101 and -1 are dropped.
        remote->info().batteryLevel = c.value;
        startAndSettle();
        EXPECT_EQ(monitor->currentInfo().batteryPercent, c.expected);
        monitor->stop();
        bus.remove(remote);
        main.runPending();
    }
}

TEST_F(HidRemoteMonitorTest, FallsBackToOnePowerStatusQueryAtATime)
{
    // No power sources are set, so the monitor falls back to the status tool, whose output here
    // lists the remote at 85%.
    power.setToolOutput(
        "Now drawing from 'AC Power'\n -Chromecast Remote (id=1234)\t85%; discharging; present: true\n");
    attachRemote("Chromecast Remote");
    startAndSettle();
    // The query begun by start() stays pending until the queue advances.
    EXPECT_TRUE(monitor->batteryQueryInFlight());
    monitor->refreshBattery();
    monitor->refreshBattery();
    // Further refreshes while a query is in flight start nothing new.
    EXPECT_EQ(power.toolQueriesStarted(), 1);
    EXPECT_EQ(monitor->currentInfo().batteryPercent, std::nullopt);

    // The simulated tool answers after one tick, which delivers the 85.
    main.advance(1);
    EXPECT_FALSE(monitor->batteryQueryInFlight());
    EXPECT_EQ(monitor->currentInfo().batteryPercent, 85);

    // An answer without a level keeps the last one.
    power.setToolOutput("nothing about remotes\n");
    monitor->refreshBattery();
    main.advance(1);
    // A new query starts once the previous one has finished.
    EXPECT_EQ(power.toolQueriesStarted(), 2);
    EXPECT_EQ(monitor->currentInfo().batteryPercent, 85);
    power.setToolOutput(std::nullopt); // the tool failed
    monitor->refreshBattery();
    main.advance(1);
    EXPECT_EQ(monitor->currentInfo().batteryPercent, 85);
}

TEST_F(HidRemoteMonitorTest, AnswerAboutARemovedDeviceIsDroppedAndANewQueryStarts)
{
    // Answers take 5 ticks, so the query is still in flight when the remote is removed.
    power.setToolDelay(5);
    power.setToolOutput(" -Chromecast Remote (id=1)\t40%; discharging\n");
    auto first = attachRemote("Chromecast Remote", "aaaa");
    auto second = attachRemote("Chromecast Remote", "bbbb");
    startAndSettle();
    ASSERT_EQ(power.toolQueriesStarted(), 1);

    auto attached = first->isOpen() ? first : second;
    bus.remove(attached);
    main.runPending();
    ASSERT_TRUE(monitor->hasDevice()); // the other remote
    EXPECT_EQ(power.toolQueriesStarted(), 1) << "one query at a time";

    main.advance(5); // the stale answer arrives
    // The answer concerned the removed remote, so it is discarded and a fresh query for the
    // current remote starts at once.
    EXPECT_EQ(monitor->currentInfo().batteryPercent, std::nullopt);
    EXPECT_EQ(power.toolQueriesStarted(), 2);
    main.advance(5);
    // The fresh query's answer, 5 ticks later, is the one applied.
    EXPECT_EQ(monitor->currentInfo().batteryPercent, 40);
}

TEST_F(HidRemoteMonitorTest, LateAnswerAfterTheRemoteLeftPublishesNothing)
{
    power.setToolDelay(5);
    power.setToolOutput(" -Chromecast Remote (id=1)\t40%; discharging\n");
    auto remote = attachRemote("Chromecast Remote");
    startAndSettle();
    bus.remove(remote);
    main.runPending();
    auto before = infos.size();
    // The answer at tick 5 finds no device, so nothing is published and no new query follows.
    main.advance(10);
    EXPECT_EQ(infos.size(), before);
    EXPECT_EQ(monitor->currentInfo(), RemoteDeviceInfo{});
    EXPECT_EQ(power.toolQueriesStarted(), 1);
}

TEST_F(HidRemoteMonitorTest, BatteryPollPublishesOnlyChanges)
{
    power.setSources({SimPowerSources::accessory("Chromecast Remote", 50, 100)});
    attachRemote("Chromecast Remote");
    startAndSettle();
    EXPECT_EQ(monitor->currentInfo().batteryPercent, 50);
    auto before = infos.size();

    main.advance(HidRemoteMonitor::batteryPollInterval * 2);
    EXPECT_EQ(infos.size(), before) << "an unchanged level raises nothing";
    // One snapshot is taken at start and one per poll interval, giving at least 3 after two
    // intervals.
    EXPECT_GE(power.snapshotsTaken(), 3);

    power.setSources({SimPowerSources::accessory("Chromecast Remote", 60, 100)});
    main.advance(HidRemoteMonitor::batteryPollInterval);
    // A changed level publishes exactly one record.
    ASSERT_EQ(infos.size(), before + 1);
    EXPECT_EQ(infos.back().batteryPercent, 60);
}

TEST_F(HidRemoteMonitorTest, StopClosesEverythingAndPublishesTheDefaultRecord)
{
    auto remote = attachRemote();
    startAndSettle();
    ASSERT_TRUE(remote->isOpen());

    monitor->stop();
    EXPECT_FALSE(remote->isOpen());
    // The device is closed exactly once, the watch is removed, and the default record becomes both
    // the current and the last published one.
    EXPECT_EQ(remote->closeCalls(), 1);
    EXPECT_EQ(bus.watchCount(), 0u);
    EXPECT_EQ(monitor->currentInfo(), RemoteDeviceInfo{});
    EXPECT_EQ(infos.back(), RemoteDeviceInfo{});
    EXPECT_EQ(monitor->physicalUUID(), std::nullopt);
    EXPECT_FALSE(monitor->isDeviceOpened());

    auto snapshots = power.snapshotsTaken();
    main.advance(HidRemoteMonitor::batteryPollInterval * 3);
    EXPECT_EQ(power.snapshotsTaken(), snapshots) << "no battery poll once stopped";
    // Stopping again publishes nothing new.
    auto before = infos.size();
    monitor->stop();
    EXPECT_EQ(infos.size(), before);
}

TEST_F(HidRemoteMonitorTest, StartingAgainRestartsTheWatch)
{
    auto remote = attachRemote();
    startAndSettle();
    auto generation = monitor->deviceGeneration();
    // A second start() on a running monitor replaces the watch and reopens the device rather than
    // adding a second watch.
    monitor->start();
    main.runPending();
    EXPECT_EQ(bus.watchCount(), 1u);
    EXPECT_TRUE(remote->isOpen());
    EXPECT_EQ(remote->openCalls(), 2);
    EXPECT_GT(monitor->deviceGeneration(), generation);

    bus.sendInputReport(remote, 2, {0xE9, 0x00});
    main.runPending();
    EXPECT_EQ(events.size(), 1u) << "one watch, one open device, one event";
}

TEST_F(HidRemoteMonitorTest, DestructionClosesTheDeviceWithoutPublishing)
{
    auto remote = attachRemote();
    startAndSettle();
    auto before = infos.size();
    // Destroying the monitor releases the device and the watch without calling
    // onDeviceInfoChanged.
    monitor.reset();
    EXPECT_EQ(infos.size(), before);
    EXPECT_FALSE(remote->isOpen());
    EXPECT_EQ(bus.watchCount(), 0u);
    main.advance(100); // nothing left behind fires
}

TEST_F(HidRemoteMonitorTest, ACallbackMayStopTheMonitorWhileAttaching)
{
    auto remote = attachRemote();
    // The callback runs during attach even when the open succeeds. The single close shows the
    // device had been opened when stop() was called from inside it.
    monitor->onAccessDenied = [this](bool) { monitor->stop(); };
    startAndSettle();
    EXPECT_FALSE(monitor->hasDevice());
    EXPECT_FALSE(remote->isOpen());
    EXPECT_EQ(remote->closeCalls(), 1);
    EXPECT_EQ(monitor->currentInfo(), RemoteDeviceInfo{});
    // Advancing time shows that no queued attach or timer brings the device back after the stop.
    main.advance(100);
    EXPECT_FALSE(monitor->hasDevice());
}

// With no HID device the record follows the remote's Bluetooth link step by step; each step is
// what the stack tells next, the record it leaves and the link change it raises, if any.
TEST_F(HidRemoteMonitorTest, WithoutAnHidDeviceTheRecordIsTheRemotesBluetoothLink)
{
    // An unrelated accessory, kept in most of the lists, that the monitor must ignore.
    BluetoothAccessory headphones;
    headphones.identifier = "/org/bluez/hci0/dev_00_11_22_33_44_55";
    headphones.name = "Headphones";
    headphones.connected = true;
    headphones.batteryLevel = 60;
    // A stack without the device id that lists the services (in its own letter case).
    BluetoothAccessory byService = remoteAccessory(true, "Voice", 40);
    // Zeroing the ids leaves only the service list to identify the remote, and the lower-case
    // UUIDs check that matching ignores letter case.
    byService.vendorId = byService.productId = 0;
    byService.versionNumber = 0;
    byService.serviceUUIDs = {"00001812-0000-1000-8000-00805f9b34fb", "ab5e0001-5a21-4f05-bc7d-af01f617b664"};

    // The expected record for the link: connected, with the accessory's name, address, version and
    // level.
    const auto connectedAs = [](const std::string& name, std::optional<int> battery, int64_t version = 0x0110) {
        RemoteDeviceInfo info;
        info.connected = true;
        info.name = name;
        info.address = "F4:F5:D8:00:00:01";
        info.versionNumber = version;
        info.batteryPercent = battery;
        return info;
    };
    struct Step {
        std::vector<BluetoothAccessory> accessories;
        RemoteDeviceInfo record;
        std::optional<RemoteLinkChange> change;
    };
    // Walking the steps: first sight raises connected, and a level change raises battery. A
    // name-only change or an out-of-range level updates the record silently. A disconnect or
    // disappearance resets to the default record with a single disconnected change, and a return
    // after that raises reconnected. A remote found only by its services after a disconnect also
    // raises reconnected.
    const std::vector<Step> steps{
        {{headphones, remoteAccessory(true, "Chromecast Remote", 87)}, connectedAs("Chromecast Remote", 87),
            RemoteLinkChange::connected},
        {{headphones, remoteAccessory(true, "Chromecast Remote", 23)}, connectedAs("Chromecast Remote", 23),
            RemoteLinkChange::battery},
        {{remoteAccessory(true, "Living room", 23)}, connectedAs("Living room", 23), std::nullopt},
        {{remoteAccessory(true, "Living room", 15)}, connectedAs("Living room", 15), RemoteLinkChange::battery},
        // A level outside 0–100 is no level; its absence is no change to tell.
        {{remoteAccessory(true, "Living room", 120)}, connectedAs("Living room", std::nullopt), std::nullopt},
        {{headphones, remoteAccessory(false, "Living room", std::nullopt)}, RemoteDeviceInfo{},
            RemoteLinkChange::disconnected},
        {{headphones}, RemoteDeviceInfo{}, std::nullopt},
        {{remoteAccessory(true, "Living room", 15)}, connectedAs("Living room", 15), RemoteLinkChange::reconnected},
        {{}, RemoteDeviceInfo{}, RemoteLinkChange::disconnected},
        {{byService}, connectedAs("Voice", 40, 0), RemoteLinkChange::reconnected},
        // An accessory that does not tell its name leaves the record's own.
        {{remoteAccessory(true, "", 40)}, connectedAs(RemoteDeviceInfo{}.name, 40), std::nullopt},
    };

    startAndSettle();
    EXPECT_EQ(monitor->currentInfo(), RemoteDeviceInfo{});
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        linkChanges.clear();
        // setAccessories() queues a refresh and runs the queue, so the record has settled by the
        // time it is checked.
        setAccessories(steps[i].accessories);
        EXPECT_EQ(monitor->currentInfo(), steps[i].record);
        if (steps[i].change) {
            ASSERT_EQ(linkChanges.size(), 1u);
            EXPECT_EQ(linkChanges[0].first, *steps[i].change);
            // A disconnection tells the remote as it was last seen.
            if (*steps[i].change != RemoteLinkChange::disconnected) {
                EXPECT_EQ(linkChanges[0].second, steps[i].record);
            }
        } else {
            EXPECT_TRUE(linkChanges.empty());
        }
    }
    EXPECT_FALSE(monitor->hasDevice());
    EXPECT_EQ(power.toolQueriesStarted(), 0) << "the link's level needs no power-status query";
}

TEST_F(HidRemoteMonitorTest, TheLinkIsReadAtStartAndByTheBatteryPollAndNotAfterStop)
{
    power.setBluetoothAccessories({remoteAccessory(true, "Chromecast Remote", 87)});
    // With no HID device the record comes from the link, which is read at start.
    startAndSettle();
    EXPECT_TRUE(monitor->currentInfo().connected);
    ASSERT_EQ(linkChanges.size(), 1u);
    EXPECT_EQ(linkChanges[0].first, RemoteLinkChange::connected);

    power.setBluetoothAccessories({remoteAccessory(true, "Chromecast Remote", 80)});
    // The poll timer reads the link again and picks up the new level.
    main.advance(HidRemoteMonitor::batteryPollInterval);
    EXPECT_EQ(monitor->currentInfo().batteryPercent, 80);

    monitor->stop();
    EXPECT_EQ(monitor->currentInfo(), RemoteDeviceInfo{});
    const auto changes = linkChanges.size();
    power.setBluetoothAccessories({});
    main.advance(HidRemoteMonitor::batteryPollInterval * 2);
    // Even an explicit refresh after stop reads nothing.
    monitor->refreshBattery();
    main.runPending();
    EXPECT_EQ(linkChanges.size(), changes) << "a stopped monitor follows nothing";

    // A new start finds the remote connected as for the first time.
    power.setBluetoothAccessories({remoteAccessory(true, "Chromecast Remote", 80)});
    // Stopping forgot the link, so the change is connected rather than reconnected.
    startAndSettle();
    ASSERT_EQ(linkChanges.size(), changes + 1);
    EXPECT_EQ(linkChanges.back().first, RemoteLinkChange::connected);
}

// The HID device, when there is one, gives the record as before; the link's changes are still
// told, and when the device goes the link's record takes its place.
TEST_F(HidRemoteMonitorTest, AnHidDeviceGivesTheRecordWhileTheLinkIsStillFollowed)
{
    power.setBluetoothAccessories({remoteAccessory(true, "Living room", 87)});
    power.setSources({SimPowerSources::accessory("Chromecast Remote", 87, 100)});
    // With both a HID device and a link present, the record takes the device's name and firmware.
    auto remote = attachRemote("Chromecast Remote");
    startAndSettle();
    EXPECT_EQ(monitor->currentInfo().name, "Chromecast Remote");
    EXPECT_EQ(monitor->currentInfo().firmware, "1.0.3");
    ASSERT_EQ(linkChanges.size(), 1u);
    EXPECT_EQ(linkChanges[0].first, RemoteLinkChange::connected);

    // The level comes from the power sources, while the link's matching drop raises a battery
    // change.
    power.setSources({SimPowerSources::accessory("Chromecast Remote", 23, 100)});
    setAccessories({remoteAccessory(true, "Living room", 23)});
    EXPECT_EQ(monitor->currentInfo().name, "Chromecast Remote");
    EXPECT_EQ(monitor->currentInfo().batteryPercent, 23);
    ASSERT_EQ(linkChanges.size(), 2u);
    EXPECT_EQ(linkChanges[1].first, RemoteLinkChange::battery);

    bus.remove(remote);
    main.runPending();
    // On removal the record falls back to the link's name, connection and level.
    EXPECT_EQ(monitor->currentInfo().name, "Living room");
    EXPECT_TRUE(monitor->currentInfo().connected);
    EXPECT_EQ(monitor->currentInfo().batteryPercent, 23);
}

TEST_F(HidRemoteMonitorTest, ALinkCallbackMayStopTheMonitor)
{
    // Stops the monitor from inside the publication of the first connected record.
    monitor->onDeviceInfoChanged = [this](const RemoteDeviceInfo& info) {
        infos.push_back(info);
        if (info.connected) monitor->stop();
    };
    power.setBluetoothAccessories({remoteAccessory(true, "Chromecast Remote", 87)});
    startAndSettle();
    EXPECT_FALSE(monitor->isStarted());
    // stop() publishes the default record, which the callback sees as not connected, so it does
    // not stop the monitor a second time.
    EXPECT_EQ(monitor->currentInfo(), RemoteDeviceInfo{});
    EXPECT_TRUE(linkChanges.empty()) << "the change was about a monitor that stopped meanwhile";
}
