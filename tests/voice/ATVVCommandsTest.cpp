/*
 * Checks the byte commands the host writes for each capability set, the voice service's UUID
 * strings, and the two-way mapping between connection states and their display texts. Each command
 * builder takes an optional ATVVCapabilities, where nullopt means no capabilities reply has been
 * seen yet. Closing and extending without capabilities encode the same way as on v1.0, with a
 * stream byte.
 */
#include "voice/ATVVCommands.h"
#include "atvv/ATVVServiceUUIDs.h"
#include "voice/ATVVConnectionState.h"

#include <gtest/gtest.h>

using namespace tovaro;
using Bytes = std::vector<uint8_t>;

namespace {
const std::optional<ATVVCapabilities> none;
const std::optional<ATVVCapabilities> v04With8k = ATVVCapabilities{ATVVVersion::v04, 0x01, 0, 134};
const std::optional<ATVVCapabilities> v04WithBoth = ATVVCapabilities{ATVVVersion::v04, 0x03, 0, 134};
const std::optional<ATVVCapabilities> v10 = ATVVCapabilities{ATVVVersion::v10, 0x03, 3, 120};
} // namespace

TEST(ATVVCommands, CapabilitiesRequestAsksForVersion10BothCodecsAndInteractionModels)
{
    EXPECT_EQ(ATVVCommands::capabilitiesRequest(), (Bytes{0x0A, 0x01, 0x00, 0x00, 0x03, 0x03}));
}

TEST(ATVVCommands, MicOpenNamesTheCodecOnlyForV04)
{
    // On v0.4 a third byte names the preferred codec: codec set 0x01 gives 0x01 and set 0x03 gives
    // 0x02. Without capabilities, or on v1.0, only the two-byte form is sent.
    EXPECT_EQ(ATVVCommands::micOpen(v04With8k), (Bytes{0x0C, 0x00, 0x01}));
    EXPECT_EQ(ATVVCommands::micOpen(v04WithBoth), (Bytes{0x0C, 0x00, 0x02}));
    EXPECT_EQ(ATVVCommands::micOpen(none), (Bytes{0x0C, 0x00}));
    EXPECT_EQ(ATVVCommands::micOpen(v10), (Bytes{0x0C, 0x00}));
}

TEST(ATVVCommands, MicCloseCarriesTheStreamIdExceptOnV04)
{
    EXPECT_EQ(ATVVCommands::micClose(v10, 7), (Bytes{0x0D, 0x07}));
    EXPECT_EQ(ATVVCommands::micClose(none, 0), (Bytes{0x0D, 0x00}));
    // A v0.4 close has no stream byte, so the 7 passed here never reaches the output.
    EXPECT_EQ(ATVVCommands::micClose(v04WithBoth, 7), (Bytes{0x0D}));
}

TEST(ATVVCommands, MicExtendIsAMicOpenOnV04)
{
    EXPECT_EQ(ATVVCommands::micExtend(v10, 9), (Bytes{0x0E, 0x09}));
    EXPECT_EQ(ATVVCommands::micExtend(none, 3), (Bytes{0x0E, 0x03}));
    // On v0.4, extending re-sends the open command. The stream id 9 is ignored, and the codec byte
    // follows the capabilities.
    EXPECT_EQ(ATVVCommands::micExtend(v04With8k, 9), (Bytes{0x0C, 0x00, 0x01}));
}

TEST(ATVVServiceUUIDs, AreTheVoiceServiceLayout)
{
    EXPECT_EQ(atvv::serviceUUID, "AB5E0001-5A21-4F05-BC7D-AF01F617B664");
    EXPECT_EQ(atvv::txCharUUID, "AB5E0002-5A21-4F05-BC7D-AF01F617B664");
    EXPECT_EQ(atvv::rxCharUUID, "AB5E0003-5A21-4F05-BC7D-AF01F617B664");
    EXPECT_EQ(atvv::ctlCharUUID, "AB5E0004-5A21-4F05-BC7D-AF01F617B664");
}

TEST(ATVVConnectionState, RawValuesAreTheUserVisibleTexts)
{
    const std::pair<ATVVConnectionState, const char*> table[] = {
        {ATVVConnectionState::idle, "未启动"},
        {ATVVConnectionState::unauthorized, "未授权蓝牙"},
        {ATVVConnectionState::bluetoothOff, "蓝牙已关闭"},
        {ATVVConnectionState::searching, "等待连接…"},
        {ATVVConnectionState::ready, "已就绪 (ATVV)"},
    };
    for (auto [state, text] : table) {
        EXPECT_EQ(rawValue(state), text);
        EXPECT_EQ(fromRawValue<ATVVConnectionState>(text), state);
    }
    // A text that only begins like a known one does not match, so lookup is by the exact full
    // text.
    EXPECT_EQ(fromRawValue<ATVVConnectionState>("已就绪"), std::nullopt);
}
