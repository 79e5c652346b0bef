/*
 * Checks three things on RemoteDeviceInfo: how the version number is shown, how one remote batch
 * is recognised from its version, manufacturer or firmware, and field-by-field equality. Each test
 * sets public fields on a default-constructed record and then calls one method.
 */
#include "input/RemoteDeviceInfo.h"

#include <gtest/gtest.h>

using tovaro::RemoteDeviceInfo;

TEST(RemoteDeviceInfo, VersionHexIsADashWithoutAVersionAndFourUpperCaseDigitsOtherwise)
{
    struct Case {
        int64_t version;
        const char* text;
    };
    // Zero and negative versions mean there is no version and show a dash. 272 is 0x110, padded to
    // 0x0110, while 0x12345 needs five digits and keeps them all.
    for (auto c : {Case{0, "—"}, Case{-5, "—"}, Case{272, "0x0110"}, Case{283, "0x011B"}, Case{0x12345, "0x12345"}}) {
        RemoteDeviceInfo info;
        info.versionNumber = c.version;
        EXPECT_EQ(info.versionHex(), c.text) << c.version;
    }
}

TEST(RemoteDeviceInfo, KnowsTheShortPacketBatchByVersionManufacturerOrFirmware)
{
    struct Case {
        int64_t version;
        const char* manufacturer;
        const char* firmware;
        bool expected;
    };
    // Version 283 alone is enough. The manufacturer matches in any letter case, but not with a
    // space in place of the underscore. Firmware is trimmed of surrounding whitespace before it is
    // compared.
    const Case cases[] = {
        {283, "", "", true},
        {272, "", "", false},
        {0, "ZHUHAI_JIELI", "", true},
        {0, "zhuhai_jieli", "", true},
        {0, "zhuhai jieli", "", false},
        {0, "", " 26.7\n", true},
        {0, "", "26.0", true},
        {0, "", "26.1", false},
        {0, "", "126.0", false},
        {0, "Google", "1.0", false},
    };
    for (auto& c : cases) {
        RemoteDeviceInfo info;
        info.versionNumber = c.version;
        info.manufacturer = c.manufacturer;
        info.firmware = c.firmware;
        EXPECT_EQ(info.isKnownShortPacketBatch(), c.expected)
            << c.version << " / " << c.manufacturer << " / " << c.firmware;
    }
}

TEST(RemoteDeviceInfo, RecordsCompareFieldByFieldWithAbsentBatteryOnlyEqualToAbsent)
{
    RemoteDeviceInfo a, b;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.name, "Tovaro");
    EXPECT_FALSE(a.connected);
    // An absent battery and a battery at 0 percent are not equal, so absence is kept apart from a
    // zero reading.
    b.batteryPercent = 0;
    EXPECT_NE(a, b);
    a.batteryPercent = 0;
    EXPECT_EQ(a, b);
    a.address = "aa-bb";
    EXPECT_NE(a, b);
}
