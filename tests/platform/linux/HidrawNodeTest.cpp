/*
 * Checks the parsing helpers behind hidraw device info. One reads the primary usage, and whether
 * report ids are used, from a report descriptor. Another parses the HID_ID udev property, and
 * another builds HidDeviceInfo from a node's properties and descriptor. The last maps errno values
 * to HidError kinds, with the strerror text as the message.
 */
#include "platform/linux/HidrawNode.h"
#include "platform/linux/HidReportDescriptor.h"

#include "platform/linux/support/RemoteHidNode.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace tovaro;

TEST(HidReportDescriptorTest, ThePrimaryUsageAndReportNumberingAreRead)
{
    // Each row gives descriptor bytes and the expected primary page and usage, whether report ids
    // are used, and whether parsing reached the end. The rows show that a long item is skipped and
    // that a usage after the first collection is ignored. A cut-off item leaves page and usage
    // unset with complete false, while empty input is complete with nothing found.
    struct Row {
        const char* what;
        std::vector<uint8_t> bytes;
        std::optional<uint16_t> page, usage;
        bool reportIds, complete;
    } rows[] = {
        {"remote", test::remoteReportDescriptor, 0x0C, 0x01, true, true},
        {"keyboard without report ids", {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x75, 0x08, 0x81, 0x00, 0xC0}, 0x01, 0x06,
            false, true},
        {"four-byte usage names its page", {0x0B, 0x01, 0x00, 0x0C, 0x00, 0xA1, 0x01, 0xC0}, 0x0C, 0x01, false, true},
        {"long item skipped", {0xFE, 0x02, 0x10, 0xAA, 0xBB, 0x05, 0x01, 0x09, 0x02, 0xA1, 0x01}, 0x01, 0x02, false,
            true},
        {"usage after the first collection does not count",
            {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x09, 0x01, 0xA1, 0x00, 0xC0, 0xC0}, 0x01, 0x02, false, true},
        {"truncated item", {0x05, 0x0C, 0x09}, std::nullopt, std::nullopt, false, false},
        {"truncated long item", {0xFE, 0x05, 0x00, 0x01}, std::nullopt, std::nullopt, false, false},
        {"empty", {}, std::nullopt, std::nullopt, false, true},
    };
    for (const auto& row : rows) {
        const auto parsed = HidReportDescriptor::parse(row.bytes);
        EXPECT_EQ(parsed.primaryUsagePage, row.page) << row.what;
        EXPECT_EQ(parsed.primaryUsage, row.usage) << row.what;
        EXPECT_EQ(parsed.usesReportIds, row.reportIds) << row.what;
        EXPECT_EQ(parsed.complete, row.complete) << row.what;
    }
}

TEST(HidrawNodeTest, HidIdsAreThreeHexadecimalFields)
{
    // Each field is hexadecimal in either letter case, so 0005:000018D1:00009450 gives bus 5,
    // vendor 0x18D1 and product 0x9450.
    EXPECT_EQ(parseHidId("0005:000018D1:00009450"), (HidId{5, 0x18D1, 0x9450}));
    EXPECT_EQ(parseHidId("0003:0000046d:0000c52b"), (HidId{3, 0x046D, 0xC52B}));
    // Fewer or more than three fields, an empty field, or text that is not hexadecimal gives
    // nothing.
    for (const char* bad : {"", "0005", "0005:18D1", "0005:18D1:", "zz:1:2", "0005:18D1:9450:1"}) {
        EXPECT_FALSE(parseHidId(bad)) << bad;
    }
}

TEST(HidrawNodeTest, TheRemotesNodeGivesTheDeviceInfoTheMonitorReads)
{
    // Remote node 3's properties and descriptor yield its ids, the Bluetooth bus, the name, the
    // address, the release number and the usage, with the syspath as the path.
    const HidrawNode node = test::remoteNode(3);
    HidDeviceInfo expected;
    expected.path = node.syspath;
    expected.vendorId = 0x18D1;
    expected.productId = 0x9450;
    expected.busType = HidBusType::bluetooth;
    expected.product = "Chromecast Remote";
    expected.bluetoothAddress = "f4:f5:d8:00:00:03";
    expected.releaseNumber = 0x0110;
    expected.usagePage = 0x0C;
    expected.usage = 0x01;
    EXPECT_EQ(hidrawDeviceInfo(node), expected);

    HidrawNode usb;
    usb.syspath = "/sys/devices/usb1/1-1/0003:046D:C52B.0001/hidraw/hidraw0";
    // On the USB bus HID_UNIQ becomes the serial number and no Bluetooth address is set.
    usb.hidProperties = {{"HID_ID", "0003:0000046D:0000C52B"}, {"HID_UNIQ", "SN42"}, {"HID_NAME", ""}};
    const HidDeviceInfo info = hidrawDeviceInfo(usb);
    EXPECT_EQ(info.path, usb.syspath);
    EXPECT_EQ(info.serialNumber, "SN42");
    EXPECT_EQ(info.busType, HidBusType::usb);
    EXPECT_EQ(info.product, std::nullopt) << "an empty name is no name";
    EXPECT_EQ(info.bluetoothAddress, std::nullopt);
    EXPECT_EQ(info.usagePage, 0) << "no descriptor, no usage";

    EXPECT_EQ(hidrawDeviceInfo(HidrawNode{}), HidDeviceInfo{}) << "nothing told, nothing made up";
}

TEST(HidrawNodeTest, ErrnoValuesBecomeHidErrors)
{
    struct Row {
        int error;
        HidError::Kind expected;
    } rows[] = {{EACCES, HidError::Kind::accessDenied}, {EPERM, HidError::Kind::accessDenied},
        {ENOENT, HidError::Kind::noDevice}, {ENODEV, HidError::Kind::noDevice}, {ENXIO, HidError::Kind::noDevice},
        {EBUSY, HidError::Kind::busy}, {EIO, HidError::Kind::failed}};
    for (const auto& row : rows) {
        const HidError error = hidErrorForErrno(row.error);
        EXPECT_EQ(error.kind, row.expected) << row.error;
        EXPECT_EQ(error.message, std::strerror(row.error)) << row.error;
    }
}
