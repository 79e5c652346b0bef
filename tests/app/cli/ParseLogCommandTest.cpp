/*
 * Tests for the parse-log command, which reads log text on standard input and writes one JSON
 * value per input line. A recognised input report becomes an object with its report number, bytes,
 * usage and code. A GATT dispatch becomes its device string, and a private payload becomes the
 * redacted report number. Any other line becomes null. Each test feeds text through runTovaro and
 * reads stdout back with outputLines.
 */
#include "app/cli/CliRunner.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sstream>

using namespace tovaro::test;
using nlohmann::json;

namespace {

// Splits stdout at newlines and parses each piece. A line that is not valid JSON makes json::parse
// throw, which fails the test. A final newline adds no empty entry.
std::vector<json> outputLines(const std::string& out)
{
    std::vector<json> values;
    std::istringstream stream(out);
    std::string line;
    while (std::getline(stream, line)) values.push_back(json::parse(line));
    return values;
}

} // namespace

TEST(ParseLogCommand, PrintsOneValuePerLine)
{
    // Ten input lines, one of them blank. The first line shows that text before the report phrase
    // is skipped. It also shows that the braced "{length = …, bytes = 0x…}" form is read like the
    // angle form.
    std::string input
        = "2026-12-13 10:15:02.123456+0000 0x1a2b Default 0x0 123 0 BTLEServer: "
          "Updated input report for ID #1: {length = 1, bytes = 0x03}\n"
          "bluetoothd: Dispatching GATT notification for device \"0a1b2c3d-0000-4000-8000-00aabbccddee\"\n"
          "Updated input report for ID #12:   <private>\n"
          "Updated input report for ID #2: <e9 00>\n"
          "Updated input report for ID #1: {length = 2, bytes = 0x0000}\n"
          "Updated input report for ID #1: <12>\n"
          "Updated input report for ID #3: <0102>\n"
          "unrelated line\n"
          "\n"
          "Updated input report for ID #1 <89>\n";
    auto result = runTovaro({"parse-log"}, input);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    auto values = outputLines(result.out);
    // One value per input line, so the blank line and the unmatched lines still count.
    ASSERT_EQ(values.size(), 10u);
    EXPECT_EQ(values[0], json::parse(R"({"report":1,"bytes":"03","usage":"0x0042","code":"0x0042"})"));
    // The device string comes back upper-cased.
    EXPECT_EQ(values[1], json::parse(R"({"dispatch":"0A1B2C3D-0000-4000-8000-00AABBCCDDEE"})"));
    // The spaces before <private> are tolerated.
    EXPECT_EQ(values[2], json::parse(R"({"redacted":12})"));
    // Bytes are printed upper-case, in pairs separated by single spaces.
    EXPECT_EQ(values[3], json::parse(R"({"report":2,"bytes":"E9 00","usage":"0x00E9","code":"0x00E9"})"));
    // A release decodes to usage 0, which names no button.
    EXPECT_EQ(values[4], json::parse(R"({"report":1,"bytes":"00 00","usage":"0x0000","code":null})"));
    // Index 0x12 has no row; report 3 is not a key report.
    EXPECT_EQ(values[5], json::parse(R"({"report":1,"bytes":"12","usage":null,"code":null})"));
    EXPECT_EQ(values[6], json::parse(R"({"report":3,"bytes":"01 02","usage":null,"code":null})"));
    // The unrelated line, the blank line and the report line that lacks its colon each print null.
    EXPECT_EQ(values[7], nullptr);
    EXPECT_EQ(values[8], nullptr);
    EXPECT_EQ(values[9], nullptr);
}

TEST(ParseLogCommand, FoldsTheInputButtonUsage)
{
    auto result
        = runTovaro({"parse-log"}, "Updated input report for ID #1: <11>\nUpdated input report for ID #2: <8900>");
    ASSERT_EQ(result.status, 0);
    auto values = outputLines(result.out);
    ASSERT_EQ(values.size(), 2u); // the last line needs no terminator
    // Report 1 with byte 11 and report 2 with bytes 89 00 differ in usage but end on the same code
    // 0x0189.
    EXPECT_EQ(values[0]["usage"], "0x0089");
    EXPECT_EQ(values[0]["code"], "0x0189");
    EXPECT_EQ(values[1]["code"], "0x0189");
}

TEST(ParseLogCommand, StripsOneCarriageReturnBeforeTheNewline)
{
    // Only the final CR goes; a second one stays and breaks the hex text of the angle form.
    auto result = runTovaro({"parse-log"},
        "Updated input report for ID #2: <e900>\r\n"
        "Dispatching GATT indication for device \"ab\"\r\n"
        "Updated input report for ID #2: <e900\r\r\n"
        "Updated input report for ID #2:\r\n");
    ASSERT_EQ(result.status, 0);
    // Compared as raw text, so this pins the key order, the compact formatting and the bare "null"
    // lines. The last input line has its colon but no bytes, so it prints null.
    EXPECT_EQ(result.out,
        "{\"report\":2,\"bytes\":\"E9 00\",\"usage\":\"0x00E9\",\"code\":\"0x00E9\"}\n"
        "{\"dispatch\":\"AB\"}\n"
        "null\n"
        "null\n");
}

TEST(ParseLogCommand, SurvivesInvalidUTF8AndLongLines)
{
    std::string longLine(65536, '\xFF');
    // The 38-character report phrase is written over bytes 100 to 137 of a 64 KiB run of 0xFF
    // bytes. It must still be found in the middle of that line.
    longLine.replace(100, 38, "Updated input report for ID #2: <e900>");
    // The first line also has text and invalid bytes after the closing '>', and the report is
    // still read. The last line holds only invalid bytes and prints null.
    std::string input = "\xC3\x28 Updated input report for ID #1: <03> \xFF\xFE\n" + longLine + "\n\x80\x80\n";
    auto result = runTovaro({"parse-log"}, input);
    ASSERT_EQ(result.status, 0) << result.err;
    auto values = outputLines(result.out);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0]["code"], "0x0042");
    EXPECT_EQ(values[1]["code"], "0x00E9");
    EXPECT_EQ(values[2], nullptr);
}

TEST(ParseLogCommand, RejectsArguments)
{
    auto result = runTovaro({"parse-log", "file.txt"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("parse-log"), std::string::npos);
}

TEST(ParseLogCommand, EmptyInputPrintsNothing)
{
    // Empty input prints nothing at all, not even a single null.
    auto result = runTovaro({"parse-log"}, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
}
