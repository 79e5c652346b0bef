/*
 * Checks that decodeUsage turns a report ID and its payload into a 16-bit usage, or nothing when
 * the input does not fit. Zero means a release. Report 1 carries a one-based index into a fixed
 * catalog of 17 usages, in one or two bytes, and the first nonzero byte counts. Report 2 carries
 * the usage itself as two little-endian bytes, and any further bytes are ignored. Every other ID
 * gives nothing.
 */
#include "input/HidUsageDecoder.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace tovaro;

namespace {
using Bytes = std::vector<uint8_t>;
}

TEST(HidUsageDecoder, DecodesUsages)
{
    // Each case pairs an input with its expected result, where nullopt means the decoder rejects
    // the report.
    struct Case {
        const char* name;
        // The report ID stays a 64-bit integer. Narrowed to a byte, 257 would become 1 (257 mod
        // 256), which the case for 257 guards against.
        int64_t reportID;
        Bytes bytes;
        std::optional<uint16_t> usage;
    } cases[] = {
        {"index 3", 1, {0x03}, 0x0042},
        {"release", 1, {0x00}, 0},
        {"two zero bytes release", 1, {0x00, 0x00}, 0},
        {"index in second byte", 1, {0x00, 0x07}, 0x0041},
        {"first byte wins when not zero", 1, {0x03, 0x07}, 0x0042},
        {"first index", 1, {0x01}, 0x019E},
        {"last index", 1, {0x11}, 0x0089},
        {"index without a row", 1, {0x12}, std::nullopt},
        {"largest index", 1, {0xFF}, std::nullopt},
        {"report 1 empty", 1, {}, std::nullopt},
        {"report 1 three bytes", 1, {0x03, 0x00, 0x00}, std::nullopt},
        {"report 2 little endian", 2, {0xE9, 0x00}, 0x00E9},
        {"report 2 high byte", 2, {0x24, 0x02}, 0x0224},
        {"report 2 release", 2, {0x00, 0x00}, 0},
        {"report 2 extra bytes ignored", 2, {0xEA, 0x00, 0x12, 0x34}, 0x00EA},
        {"report 2 one byte", 2, {0xE9}, std::nullopt},
        {"report 2 empty", 2, {}, std::nullopt},
        {"report 0", 0, {0x03}, std::nullopt},
        {"report 3", 3, {0xE9, 0x00}, std::nullopt},
        {"negative report", -1, {0x03}, std::nullopt},
        {"report 257 does not wrap to 1", 257, {0x03}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HidUsageDecoder::decodeUsage(c.reportID, c.bytes), c.usage) << c.name;
    }
}

TEST(HidUsageDecoder, Report1IndexesFollowTheCatalog)
{
    // Entry index-1 is the usage for that index, so index 1 gives 0x019E and index 17 gives
    // 0x0089, matching the first and last index cases above.
    const uint16_t expected[] = {0x019E, 0x00CD, 0x0042, 0x0043, 0x0044, 0x0045, 0x0041, 0x00E2, 0x0221, 0x0223, 0x0224,
        0x00E9, 0x00EA, 0x0077, 0x0078, 0x0079, 0x0089};
    // Each index is tried alone and after a zero byte, and both forms must decode the same way.
    for (uint8_t index = 1; index <= 17; ++index) {
        EXPECT_EQ(HidUsageDecoder::decodeUsage(1, Bytes{index}), expected[index - 1]) << int(index);
        EXPECT_EQ(HidUsageDecoder::decodeUsage(1, Bytes{0, index}), expected[index - 1]) << int(index);
    }
}
