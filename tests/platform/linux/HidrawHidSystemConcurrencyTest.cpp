// The remote's buttons over hidraw: HidRemoteMonitor on the hidraw HID system, with reports
// read by the devices' reader threads from socket pairs fed with recorded reports.

#include "platform/linux/HidrawHidSystem.h"

#include "input/HidRemoteMonitor.h"
#include "input/HidUsageDecoder.h"
#include "platform/linux/LinuxRemoteTexts.h"
#include "platform/sim/SimPowerSources.h"

#include "platform/linux/support/FakeHidNodes.h"
#include "platform/linux/support/RemoteHidNode.h"
#include "support/WaitableManualQueue.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace tovaro;

namespace {

// One usage callback from the monitor, compared field by field so that whole event lists can be
// checked for equality.
struct UsageEvent {
    uint16_t usage;
    int64_t reportID;
    std::vector<uint8_t> bytes;
    bool operator==(const UsageEvent&) const = default;
};

// Wires the hidraw HID system, over fake I/O and fake udev nodes, into a HidRemoteMonitor. Every
// callback appends to a vector, so tests can assert on the order of what was reported.
class HidrawRemoteTest : public ::testing::Test {
protected:
    // Registers raw info and a report descriptor for remote nodes 3 and 4 up front, so either node
    // is recognised when opened. Only node 3's first key node gets an evdev name. Tests that
    // change these maps do so before start().
    HidrawRemoteTest()
    {
        io->rawInfos[test::remoteNode(3).devnode] = test::remoteRawInfo;
        io->rawInfos[test::remoteNode(4).devnode] = test::remoteRawInfo;
        io->descriptors[test::remoteNode(3).devnode] = test::remoteReportDescriptor;
        io->descriptors[test::remoteNode(4).devnode] = test::remoteReportDescriptor;
        io->evdevNames[test::remoteNode(3).eventNodes[0]] = "Chromecast Remote";
        power.setToolOutput(std::nullopt);
        // Grab notes get a "! " prefix when they are warnings, which the grab failure test looks
        // for.
        system.grabRule().onNote
            = [this](const std::string& text, bool warning) { notes.push_back((warning ? "! " : "") + text); };
        monitor.onDeviceInfoChanged = [this](const RemoteDeviceInfo& info) { infos.push_back(info); };
        monitor.onUsageEvent = [this](uint16_t usage, int64_t reportID, const std::vector<uint8_t>& bytes) {
            events.push_back({usage, reportID, bytes});
        };
        monitor.onStatusNote = [this](const std::string& text, bool) { statusNotes.push_back(text); };
        monitor.onAccessDenied = [this](bool denied) { accessDenied.push_back(denied); };
    }
    // Stops the monitor so each test ends with the device closed and its key nodes released, as
    // monitor.stop() is shown to do below.
    ~HidrawRemoteTest() override { monitor.stop(); }

    // Runs the queue until the monitor reports a connected device, and returns false if runUntil
    // gives up first.
    bool attached()
    {
        return queue.runUntil([&] { return monitor.currentInfo().connected; });
    }

    // Member order matters: nodes, system and monitor each take earlier members in their
    // initializers.
    test::WaitableManualQueue queue;
    std::shared_ptr<test::FakeHidIo> io = std::make_shared<test::FakeHidIo>();
    test::FakeHidrawNodes nodes{queue};
    // The udev source factory hands out sources backed by the fake nodes, so watches and
    // enumeration both see what tests add and remove.
    HidrawHidSystem system{queue, io, [this] { return nodes.makeSource(); }};
    SimPowerSources power{queue};
    HidRemoteMonitor monitor{queue, system, power, power};

    std::vector<RemoteDeviceInfo> infos;
    std::vector<UsageEvent> events;
    std::vector<std::string> notes;
    std::vector<std::string> statusNotes;
    std::vector<bool> accessDenied;
};

} // namespace

// The node is added and the queue drained before start(). The name comes from the key node's evdev
// name, and the version and address come from the node's udev data.
TEST_F(HidrawRemoteTest, ThePresentRemoteIsAttachedWithWhatUdevTellsOfIt)
{
    nodes.add(test::remoteNode(3));
    queue.runPending();
    monitor.start();
    ASSERT_TRUE(attached());
    const RemoteDeviceInfo& info = monitor.currentInfo();
    EXPECT_EQ(info.name, "Chromecast Remote");
    EXPECT_EQ(info.versionNumber, 0x0110);
    EXPECT_EQ(info.address, "f4:f5:d8:00:00:03");
    EXPECT_TRUE(monitor.isDeviceOpened());
    // Exactly one access callback, reporting no denial.
    EXPECT_EQ(accessDenied, std::vector<bool>{false});
}

TEST_F(HidrawRemoteTest, RecordedReportsBecomeUsageEventsOneReportPerRead)
{
    nodes.add(test::remoteNode(3));
    monitor.start();
    ASSERT_TRUE(attached());
    const std::string node = test::remoteNode(3).devnode;
    // Each report begins with its report id. The expected events below split it the same way, so
    // {0x01, 0x03} gives id 1 and payload {0x03}.
    const std::vector<std::vector<uint8_t>> reports
        = {{0x01, 0x03}, {0x01, 0x00}, {0x02, 0xE9, 0x00}, {0x02, 0x00, 0x00}, {0x03, 0x01}};
    for (const auto& report : reports) ASSERT_TRUE(io->sendReport(node, report));
    // A report longer than the monitor's buffer arrives whole and is dropped by its length.
    ASSERT_TRUE(io->sendReport(node, std::vector<uint8_t>(65, 0x01)));
    // Sent after the oversized report, to show that reading goes on once that report is dropped.
    ASSERT_TRUE(io->sendReport(node, {0x01, 0x07}));

    std::vector<UsageEvent> expected;
    // The expectations leave out reports[4] and the 65-byte report and end with the report sent
    // last, so drops and order are checked together.
    for (const auto& report : {reports[0], reports[1], reports[2], reports[3], std::vector<uint8_t>{0x01, 0x07}}) {
        const std::vector<uint8_t> payload(report.begin() + 1, report.end());
        auto usage = HidUsageDecoder::decodeUsage(report[0], payload);
        ASSERT_TRUE(usage);
        expected.push_back({*usage, report[0], payload});
    }
    // Waits for at least as many events as expected and then compares exactly, so an extra event
    // would fail the equality.
    ASSERT_TRUE(queue.runUntil([&] { return events.size() >= expected.size(); }));
    EXPECT_EQ(events, expected);
}

TEST_F(HidrawRemoteTest, TheRemotesKeyNodesAreGrabbedWhileItIsOpenAndReleasedWhenPausedOrStopped)
{
    auto node = test::remoteNode(3);
    // Only key node 0 should be grabbed, since node 1 reports no keys.
    io->evdevHasKeys[node.eventNodes[1]] = false; // a node without keys is left alone
    nodes.add(node);
    monitor.start();
    ASSERT_TRUE(attached());
    EXPECT_EQ(io->grabs, std::vector<std::string>{"grab " + node.eventNodes[0]});
    // One note for the grab, naming the key node and the device name.
    ASSERT_TRUE(queue.runUntil([&] { return notes.size() == 1; }));
    EXPECT_EQ(notes[0], std::string(linuxRemoteTexts::grabbedPrefix) + node.eventNodes[0] + " Chromecast Remote");

    // Turning grabbing off and on again releases and regrabs at once, as the check right after
    // each call shows. stop() then releases once more.
    system.setGrabEnabled(false);
    EXPECT_EQ(io->grabs.back(), "release " + node.eventNodes[0]);
    system.setGrabEnabled(true);
    EXPECT_EQ(io->grabs.back(), "grab " + node.eventNodes[0]);
    monitor.stop();
    EXPECT_EQ(io->grabs,
        (std::vector<std::string>{"grab " + node.eventNodes[0], "release " + node.eventNodes[0],
            "grab " + node.eventNodes[0], "release " + node.eventNodes[0]}));
    // Four notes in all: grab, release, regrab and the final release, with the second being a
    // release note.
    ASSERT_TRUE(queue.runUntil([&] { return notes.size() == 4; }));
    EXPECT_EQ(notes[1].rfind(std::string(linuxRemoteTexts::releasedPrefix), 0), 0u);
}

// A key node grabbed while one of its keys is down would leave that key down on the desktop: the
// grab waits until the key is up.
TEST_F(HidrawRemoteTest, TheGrabWaitsUntilNoKeyIsDown)
{
    auto node = test::remoteNode(3);
    io->evdevHasKeys[node.eventNodes[1]] = false;
    io->keyHeld[node.eventNodes[0]] = true;
    nodes.add(node);
    monitor.start();
    ASSERT_TRUE(attached());
    // While a key is held nothing is grabbed, and one retry interval later the key is still held,
    // so still nothing.
    EXPECT_TRUE(io->grabs.empty());
    queue.advance(HidrawGrabRule::retryInterval);
    EXPECT_TRUE(io->grabs.empty());
    io->keyHeld[node.eventNodes[0]] = false;
    // Once the key is up, the next retry grabs.
    queue.advance(HidrawGrabRule::retryInterval);
    EXPECT_EQ(io->grabs, std::vector<std::string>{"grab " + node.eventNodes[0]});
}

TEST_F(HidrawRemoteTest, AGrabTheSystemRefusesIsAWarningAndTheKeysStillArrive)
{
    auto node = test::remoteNode(3);
    // The grab fails with EBUSY, and the second note is a warning about key node 0.
    io->grabErrors[node.eventNodes[0]] = EBUSY;
    nodes.add(node);
    monitor.start();
    ASSERT_TRUE(attached());
    ASSERT_TRUE(queue.runUntil([&] { return notes.size() == 2; }));
    EXPECT_EQ(notes[1].rfind("! " + std::string(linuxRemoteTexts::grabFailedPrefix) + node.eventNodes[0], 0), 0u);
    // Reading does not depend on the grab, so reports still turn into events.
    ASSERT_TRUE(io->sendReport(node.devnode, {0x01, 0x03}));
    ASSERT_TRUE(queue.runUntil([&] { return events.size() == 1; }));
}

TEST_F(HidrawRemoteTest, ANodeThatEndsDetachesTheRemoteUntilUdevAddsItAgain)
{
    nodes.add(test::remoteNode(3));
    monitor.start();
    ASSERT_TRUE(attached());
    // Ending the fake node stops reading, which detaches the device. Both key nodes were grabbed
    // here, since neither was marked as keyless, and both are now released.
    io->hangUp(test::remoteNode(3).devnode);
    ASSERT_TRUE(queue.runUntil([&] { return !monitor.currentInfo().connected; }));
    EXPECT_FALSE(monitor.hasDevice());
    const auto keyNodes = test::remoteNode(3).eventNodes;
    EXPECT_EQ(io->grabs,
        (std::vector<std::string>{
            "grab " + keyNodes[0], "grab " + keyNodes[1], "release " + keyNodes[0], "release " + keyNodes[1]}));

    // The link comes back: udev removes and adds the node again.
    nodes.remove(test::remoteNode(3).syspath);
    // Removing and adding the node again, as udev would, lets the monitor attach and read once
    // more.
    nodes.add(test::remoteNode(3));
    ASSERT_TRUE(attached());
    ASSERT_TRUE(io->sendReport(test::remoteNode(3).devnode, {0x01, 0x03}));
    ASSERT_TRUE(queue.runUntil([&] { return events.size() == 1; }));
}

TEST_F(HidrawRemoteTest, RemovingTheAttachedRemoteAttachesTheOtherOne)
{
    nodes.add(test::remoteNode(3));
    // Node 3 is attached first, and removing it makes the monitor switch to node 4.
    nodes.add(test::remoteNode(4, "Chromecast Remote 2"));
    monitor.start();
    ASSERT_TRUE(attached());
    EXPECT_EQ(monitor.currentInfo().name, "Chromecast Remote");
    nodes.remove(test::remoteNode(3).syspath);
    ASSERT_TRUE(queue.runUntil([&] { return monitor.currentInfo().name == "Chromecast Remote 2"; }));
    EXPECT_TRUE(monitor.isDeviceOpened());
}

TEST_F(HidrawRemoteTest, OtherDevicesAreNotMatched)
{
    // This node's HID_ID carries other vendor and product ids, so it is not taken as a remote. The
    // monitor stays without a device until node 3 appears.
    HidrawNode keyboard;
    keyboard.syspath = "/sys/devices/pci0000:00/usb1/1-1/0003:046D:C52B.0001/hidraw/hidraw0";
    keyboard.devnode = "/dev/hidraw0";
    keyboard.hidProperties = {{"HID_ID", "0003:0000046D:0000C52B"}, {"HID_NAME", "Keyboard"}};
    nodes.add(keyboard);
    monitor.start();
    queue.runPending();
    EXPECT_FALSE(monitor.hasDevice());
    nodes.add(test::remoteNode(3));
    ASSERT_TRUE(attached());
}

TEST_F(HidrawRemoteTest, AnOpenRefusedForLackOfPermissionIsReportedAsSuch)
{
    // Open fails with EACCES. The device still counts as connected but not opened, and access
    // denied is reported once as true. The status note carries the error text, and nothing is
    // grabbed.
    io->openErrors[test::remoteNode(3).devnode] = EACCES;
    nodes.add(test::remoteNode(3));
    monitor.start();
    ASSERT_TRUE(attached());
    EXPECT_FALSE(monitor.isDeviceOpened());
    EXPECT_EQ(accessDenied, std::vector<bool>{true});
    ASSERT_EQ(statusNotes.size(), 1u);
    EXPECT_NE(statusNotes[0].find(std::strerror(EACCES)), std::string::npos) << statusNotes[0];
    EXPECT_TRUE(io->grabs.empty());
}

TEST_F(HidrawRemoteTest, ANodeNumberTakenByAnotherDeviceDoesNotOpen)
{
    // Node 3's raw info now names other ids, so the node is refused as if no device were there,
    // and the note carries ENODEV's text.
    io->rawInfos[test::remoteNode(3).devnode] = {0x03, 0x046D, 0xC52B};
    nodes.add(test::remoteNode(3));
    monitor.start();
    ASSERT_TRUE(attached());
    EXPECT_FALSE(monitor.isDeviceOpened());
    ASSERT_EQ(statusNotes.size(), 1u);
    EXPECT_NE(statusNotes[0].find(std::strerror(ENODEV)), std::string::npos) << statusNotes[0];
}

TEST_F(HidrawRemoteTest, WatchesAndEnumerationSeeTheSameNodes)
{
    HidrawNode keyboard;
    keyboard.syspath = "/sys/devices/pci0000:00/usb1/1-1/0003:046D:C52B.0001/hidraw/hidraw0";
    keyboard.devnode = "/dev/hidraw0";
    keyboard.hidProperties = {{"HID_ID", "0003:0000046D:0000C52B"}, {"HID_NAME", "Keyboard"}};
    const HidrawNode remote = test::remoteNode(3);
    nodes.add(keyboard);
    nodes.add(remote);
    // Without a watch udev is asked; 0 matches any id.
    ASSERT_EQ(system.enumerate(0x18D1, 0x9450).size(), 1u);
    EXPECT_EQ(system.enumerate(0x18D1, 0x9450)[0], hidrawDeviceInfo(remote));
    EXPECT_EQ(system.enumerate(0, 0).size(), 2u);
    EXPECT_EQ(system.enumerate(0x046D, 0).size(), 1u);

    std::vector<std::string> remotes, everything;
    const auto record = [](std::vector<std::string>& seen, const char* what) {
        return [&seen, what](const HidDeviceInfo& device) { seen.push_back(what + device.path); };
    };
    // Existing nodes reach a watch only when the queue runs, not inside watch(), and in the order
    // they were added.
    auto remoteWatch = system.watch(0x18D1, 0x9450, record(remotes, "+"), record(remotes, "-"));
    auto anyWatch = system.watch(0, 0, record(everything, "+"), record(everything, "-"));
    ASSERT_TRUE(remoteWatch.watch && anyWatch.watch);
    EXPECT_TRUE(remotes.empty()) << "nothing is told inside watch()";
    queue.runPending();
    EXPECT_EQ(remotes, std::vector<std::string>{"+" + remote.syspath});
    EXPECT_EQ(everything, (std::vector<std::string>{"+" + keyboard.syspath, "+" + remote.syspath}));

    nodes.remove(remote.syspath);
    queue.runPending();
    EXPECT_EQ(remotes.back(), "-" + remote.syspath);
    // After removal, enumeration no longer lists the node, and opening its path fails with the
    // error that ENODEV maps to.
    EXPECT_TRUE(system.enumerate(0x18D1, 0x9450).empty());
    auto gone = system.open(remote.syspath, 64, nullptr);
    EXPECT_FALSE(gone.device);
    EXPECT_EQ(gone.error, hidErrorForErrno(ENODEV));

    // An ended watch hears nothing more; the other still does.
    remoteWatch.watch.reset();
    nodes.add(test::remoteNode(4));
    queue.runPending();
    EXPECT_EQ(remotes.size(), 2u);
    EXPECT_EQ(everything.back(), "+" + test::remoteNode(4).syspath);
}

TEST_F(HidrawRemoteTest, AnOpenDeviceReadsReportsCutToTheLengthAskedUntilTheNodeGoes)
{
    nodes.add(test::remoteNode(3));
    auto watching = system.watch(0x18D1, 0x9450, nullptr, nullptr);
    queue.runPending();
    const std::string path = test::remoteNode(3).syspath;
    std::vector<HidInputReport> first;
    // Opened with length 2, the 3-byte report {0x02, 0xE9, 0x00} arrives with id 2. Its bytes are
    // cut to {0x02, 0xE9}, length keeps the real size of 3, and fits() is false.
    auto opened = system.open(path, 2, [&](const HidInputReport& report) { first.push_back(report); });
    ASSERT_TRUE(opened.device);
    EXPECT_EQ(opened.device->path(), path);
    ASSERT_TRUE(io->sendReport(test::remoteNode(3).devnode, {0x02, 0xE9, 0x00}));
    ASSERT_TRUE(queue.runUntil([&] { return first.size() == 1; }));
    EXPECT_EQ(first[0].reportId, 2u);
    EXPECT_EQ(first[0].bytes, (std::vector<uint8_t>{0x02, 0xE9})) << "cut to the length asked";
    EXPECT_EQ(first[0].length, 3u);
    EXPECT_FALSE(first[0].fits());

    auto* device = static_cast<HidrawHidDevice*>(opened.device.get());
    EXPECT_TRUE(device->isOpen());
    // Removing the node closes the device from the system's side, and the test waits for that
    // before it drops its handle.
    nodes.remove(path);
    ASSERT_TRUE(queue.runUntil([&] { return !device->isOpen(); }));
    opened.device.reset(); // closing a removed device is harmless
}
