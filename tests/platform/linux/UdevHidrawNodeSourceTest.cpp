// The udev layer of the hidraw backend against a recorded remote. It needs umockdev's
// preloaded library (ctest runs it as "platform.UdevHidrawNodeSource" under umockdev-run with
// tests/platform/linux/fixtures/remote.umockdev, udev's view of a paired remote: its HID device with
// the report descriptor, the hidraw node, the input device and its evdev node) and skips itself elsewhere, so it never
// reads the udev of the machine that runs the tests.

#include "platform/linux/UdevHidrawNodeSource.h"

#include "platform/linux/support/RemoteHidNode.h"
#include "support/WaitableManualQueue.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tovaro;

namespace {

bool underUmockdev()
{
    return std::getenv("UMOCKDEV_DIR") != nullptr;
}

} // namespace

TEST(UdevHidrawNodeSourceTest, TheRecordedRemoteIsDescribedFromUdev)
{
    if (!underUmockdev()) GTEST_SKIP() << "runs under umockdev-run only";
    test::WaitableManualQueue queue;
    UdevHidrawNodeSource source(queue);
    const auto nodes = source.enumerate();
    ASSERT_EQ(nodes.size(), 1u);
    const HidrawNode& node = nodes[0];
    EXPECT_EQ(node.syspath, "/sys/devices/virtual/misc/uhid/0005:18D1:9450.0003/hidraw/hidraw3");
    EXPECT_EQ(node.devnode, "/dev/hidraw3");
    EXPECT_EQ(node.hidProperties,
        (std::map<std::string, std::string>{{"HID_ID", "0005:000018D1:00009450"}, {"HID_NAME", "Chromecast Remote"},
            {"HID_PHYS", "00:1a:7d:da:71:13"}, {"HID_UNIQ", "f4:f5:d8:00:00:03"}}));
    EXPECT_EQ(node.reportDescriptor, test::remoteReportDescriptor);
    EXPECT_EQ(node.eventNodes, std::vector<std::string>{"/dev/input/event7"});
    EXPECT_EQ(node.inputVersion, 0x0110);
}

TEST(UdevHidrawNodeSourceTest, WatchingStartsAndStopsTheMonitorThread)
{
    if (!underUmockdev()) GTEST_SKIP() << "runs under umockdev-run only";
    test::WaitableManualQueue queue;
    UdevHidrawNodeSource source(queue);
    int calls = 0;
    source.watch([&](const HidrawNode&) { ++calls; }, [&](const std::string&) { ++calls; });
    source.unwatch();
    source.watch([&](const HidrawNode&) { ++calls; }, [&](const std::string&) { ++calls; });
    queue.runPending();
    EXPECT_EQ(calls, 0);
}
