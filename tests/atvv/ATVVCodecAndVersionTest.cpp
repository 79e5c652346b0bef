/*
 * Checks that the ATVV version and codec enums map to their raw values and back, and that the
 * codec reports the right sample rate and label. Raw values that match no case, such as "v1.1",
 * the empty string or unlisted bytes, give nullopt.
 */
#include "atvv/ATVVCodec.h"
#include "atvv/ATVVVersion.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace tovaro;

TEST(ATVVVersionAndCodec, RawValuesRoundTripAndOthersNameNothing)
{
    EXPECT_EQ(rawValue(ATVVVersion::v04), "v0.4");
    EXPECT_EQ(rawValue(ATVVVersion::v10), "v1.0");
    EXPECT_EQ(fromRawValue<ATVVVersion>("v0.4"), ATVVVersion::v04);
    EXPECT_EQ(fromRawValue<ATVVVersion>("v1.0"), ATVVVersion::v10);
    EXPECT_EQ(fromRawValue<ATVVVersion>("v1.1"), std::nullopt);
    EXPECT_EQ(fromRawValue<ATVVVersion>(""), std::nullopt);

    // The codec's raw value is its byte on the wire.
    EXPECT_EQ(rawValue(ATVVCodec::adpcm8k), 1);
    EXPECT_EQ(rawValue(ATVVCodec::adpcm16k), 2);
    EXPECT_EQ(fromRawValue<ATVVCodec>(1), ATVVCodec::adpcm8k);
    EXPECT_EQ(fromRawValue<ATVVCodec>(2), ATVVCodec::adpcm16k);
    // The `uint8_t` cast selects the byte overload. The values cover the two bytes around the
    // valid codes, a byte with the high bit set, and the largest byte.
    for (unsigned raw : {0u, 3u, 0x81u, 0xFFu}) EXPECT_EQ(fromRawValue<ATVVCodec>(uint8_t(raw)), std::nullopt) << raw;
    EXPECT_EQ(sampleRate(ATVVCodec::adpcm8k), 8000.0);
    EXPECT_EQ(sampleRate(ATVVCodec::adpcm16k), 16000.0);
    EXPECT_EQ(label(ATVVCodec::adpcm8k), "8 kHz ADPCM");
    EXPECT_EQ(label(ATVVCodec::adpcm16k), "16 kHz ADPCM");
}
