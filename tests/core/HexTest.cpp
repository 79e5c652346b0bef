#include "core/Hex.h"

#include "support/HexLinesReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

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

namespace {

// The text handed to a LineReader in blocks of `blockSize` characters (0: all at once).
test::HexLinesRead readInBlocks(std::string_view text, size_t blockSize, size_t* largestPiece = nullptr)
{
    test::HexLinesRead read;
    hex::Bytes current;
    hex::LineReader reader;
    reader.onBytes = [&](std::span<const uint8_t> piece) {
        if (largestPiece) *largestPiece = std::max(*largestPiece, piece.size());
        current.insert(current.end(), piece.begin(), piece.end());
    };
    reader.onLineEnd = [&] { read.lines.push_back(std::exchange(current, {})); };
    const size_t step = blockSize ? blockSize : std::max<size_t>(text.size(), 1);
    bool ok = true;
    for (size_t at = 0; ok && at < text.size(); at += step) ok = reader.feed(text.substr(at, step));
    ok = ok && reader.finish();
    read.errorLine = reader.errorLine();
    EXPECT_EQ(ok, read.errorLine == 0);
    return read;
}

} // namespace

// However the text is cut into blocks, the reader finds the lines that reading it whole, line by
// line, finds, and stops at the same malformed line.
TEST(HexLineReader, ReadsInBlocksWhatParseReadsLineByLine)
{
    std::string longLine;
    for (int i = 0; i < 3000; ++i)
        longLine += hex::format(hex::Bytes{uint8_t(i), uint8_t(i * 7)}, i % 3 ? "" : " ") + " ";
    const std::string texts[] = {
        "",
        "\n\n",
        "01 02\n",
        "0102", // a last line without '\n'
        "# comment\n  # indented comment\n\r\n\t \n01\r\n# 0G is no hex\n",
        "\v\n", // white space that does not mark a blank line: a line of no bytes
        "AbCd\teF\f00\n\n\n7f",
        longLine + "\n" + longLine,
        "01 0\n02\n", // odd digit count
        "0 1\n", // a pair split by a blank
        "7\r\n", // odd before CR LF
        "01\n02\n\nzz\n03\n", // the fourth line is malformed
        "01#\n", // '#' only starts a comment at the beginning
        "0x01\n",
        std::string("01\0"
                    "02\n",
            6),
        "  \r", // a blank last line
        "#only a comment",
    };
    for (const std::string& text : texts) {
        const test::HexLinesRead expected = test::readHexLinesWhole(text);
        for (size_t block : {0, 1, 2, 3, 7, 64, 4096}) {
            EXPECT_EQ(readInBlocks(text, block), expected) << "block " << block << ": " << text.substr(0, 40);
        }
    }
}

TEST(HexLineReader, HandsOnALongLineInPiecesNoLargerThanABlock)
{
    const std::string line(2 * 100000, 'a');
    size_t largestPiece = 0;
    test::HexLinesRead read = readInBlocks(line + "\n", 4096, &largestPiece);
    ASSERT_EQ(read.lines.size(), 1u);
    EXPECT_EQ(read.lines[0], hex::Bytes(100000, 0xAA));
    EXPECT_LE(largestPiece, 2048u);
}

TEST(HexLineReader, ReadsNothingAfterAMalformedLine)
{
    hex::LineReader reader;
    int lines = 0;
    reader.onLineEnd = [&] { ++lines; };
    EXPECT_TRUE(reader.feed("01\n"));
    EXPECT_FALSE(reader.feed("02\nQ"));
    EXPECT_EQ(reader.errorLine(), 3u);
    EXPECT_FALSE(reader.feed("03\n"));
    EXPECT_FALSE(reader.finish());
    EXPECT_EQ(lines, 2);
}
