#include "core/Hex.h"

#include <gtest/gtest.h>

using namespace tovaro;

TEST(Hex, FormatsUpperCaseWithSeparator)
{
    hex::Bytes b{0x01, 0xAB, 0x0F};
    EXPECT_EQ(hex::format(b), "01 AB 0F");
    EXPECT_EQ(hex::format(b, ""), "01AB0F");
    EXPECT_EQ(hex::format(hex::Bytes{}), "");
}

TEST(Hex, ParsesWithBlanksAndRejectsMalformedText)
{
    EXPECT_EQ(hex::parse("01 ab\t0F"), (hex::Bytes{0x01, 0xAB, 0x0F}));
    EXPECT_EQ(hex::parse(""), hex::Bytes{});
    EXPECT_FALSE(hex::parse("0"));
    EXPECT_FALSE(hex::parse("0 1"));
    EXPECT_FALSE(hex::parse("zz"));
}

TEST(Hex, FormatsValuesWithPadding)
{
    EXPECT_EQ(hex::formatValue(0x42, 4), "0x0042");
    EXPECT_EQ(hex::formatValue(0x12345, 4), "0x12345");
}
