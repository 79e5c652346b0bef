#include "platform/linux/HidrawNode.h"
#include "platform/linux/HidReportDescriptor.h"

#include "platform/linux/support/RemoteHidNode.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace tovaro;

TEST(HidReportDescriptorTest, ThePrimaryUsageAndReportNumberingAreRead)
{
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
    EXPECT_EQ(parseHidId("0005:000018D1:00009450"), (HidId{5, 0x18D1, 0x9450}));
    EXPECT_EQ(parseHidId("0003:0000046d:0000c52b"), (HidId{3, 0x046D, 0xC52B}));
    for (const char* bad : {"", "0005", "0005:18D1", "0005:18D1:", "zz:1:2", "0005:18D1:9450:1"}) {
        EXPECT_FALSE(parseHidId(bad)) << bad;
    }
}

TEST(HidrawNodeTest, TheRemotesNodeGivesThePropertiesTheMonitorReads)
{
    const PropertyDictionary properties = hidrawProperties(test::remoteNode(3));
    const PropertyDictionary expected = {
        {"VendorID", int64_t{0x18D1}},
        {"ProductID", int64_t{0x9450}},
        {"Transport", std::string("Bluetooth")},
        {"Product", std::string("Chromecast Remote")},
        {"DeviceAddress", std::string("f4:f5:d8:00:00:03")},
        {"VersionNumber", int64_t{0x0110}},
        {"PrimaryUsagePage", int64_t{0x0C}},
        {"PrimaryUsage", int64_t{0x01}},
        {"ReportDescriptor", test::remoteReportDescriptor},
    };
    EXPECT_EQ(properties, expected);

    HidrawNode usb;
    usb.hidProperties = {{"HID_ID", "0003:0000046D:0000C52B"}, {"HID_UNIQ", "SN42"}, {"HID_NAME", ""}};
    const auto usbProperties = hidrawProperties(usb);
    EXPECT_EQ(usbProperties.at("SerialNumber"), PropertyValue(std::string("SN42")));
    EXPECT_EQ(usbProperties.at("Transport"), PropertyValue(std::string("USB")));
    EXPECT_FALSE(usbProperties.count("Product"));
    EXPECT_FALSE(usbProperties.count("DeviceAddress"));
}

TEST(HidrawNodeTest, MatchingComparesNumbersByValue)
{
    const auto properties = hidrawProperties(test::remoteNode());
    EXPECT_TRUE(hidPropertiesMatch({{"VendorID", int64_t{0x18D1}}, {"ProductID", 37968.0}}, properties));
    EXPECT_TRUE(hidPropertiesMatch({}, properties));
    EXPECT_FALSE(hidPropertiesMatch({{"VendorID", int64_t{0x18D2}}}, properties));
    EXPECT_FALSE(hidPropertiesMatch({{"SerialNumber", std::string("x")}}, properties));
    EXPECT_FALSE(hidPropertiesMatch({{"Product", int64_t{1}}}, properties));
}

TEST(HidrawNodeTest, ErrnoValuesBecomeHidResultCodes)
{
    struct Row {
        int error;
        IOReturn expected;
    } rows[] = {{0, kIOReturnSuccess}, {EACCES, kIOReturnNotPermitted}, {EPERM, kIOReturnNotPermitted},
        {ENOENT, kIOReturnNoDevice}, {ENODEV, kIOReturnNoDevice}, {ENXIO, kIOReturnNoDevice},
        {EBUSY, kIOReturnExclusiveAccess}, {EIO, kIOReturnError}};
    for (const auto& row : rows) EXPECT_EQ(ioReturnForErrno(row.error), row.expected) << row.error;
}
