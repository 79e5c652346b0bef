/*
 * Tests the report command, which decodes one payload given a report number and hex bytes. A
 * payload that is well-formed but maps to nothing prints "null" and still exits 0. Malformed
 * arguments exit with status 2, print nothing on stdout and give a message on stderr.
 */
#include "app/cli/CliRunner.h"

#include <gtest/gtest.h>

using namespace tovaro::test;

TEST(ReportCommand, DecodesOnePayload)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string out;
    } cases[] = {
        {{"report", "1", "03"}, "{\"usage\":\"0x0042\",\"code\":\"0x0042\"}\n"},
        {{"report", "1", "00 07"}, "{\"usage\":\"0x0041\",\"code\":\"0x0041\"}\n"},
        {{"report", "1", "0000"}, "{\"usage\":\"0x0000\",\"code\":null}\n"},
        {{"report", "1", "01"}, "{\"usage\":\"0x019E\",\"code\":\"0x019E\"}\n"},
        {{"report", "1", "11"}, "{\"usage\":\"0x0089\",\"code\":\"0x0189\"}\n"},
        {{"report", "2", "e9 00"}, "{\"usage\":\"0x00E9\",\"code\":\"0x00E9\"}\n"},
        {{"report", "2", "3000"}, "{\"usage\":\"0x0030\",\"code\":\"0x019E\"}\n"},
        {{"report", "2", "AB 00 FF"}, "{\"usage\":\"0x00AB\",\"code\":\"0x00AB\"}\n"},
        {{"report", "1", "12"}, "null\n"},
        {{"report", "1", "030000"}, "null\n"},
        {{"report", "2", "e9"}, "null\n"},
        {{"report", "2", ""}, "null\n"},
        {{"report", "3", "e900"}, "null\n"},
        {{"report", "-1", "03"}, "null\n"},
    };
    // Report 1 takes one or two bytes, and "030000" is null. Report 2 needs two bytes, and
    // anything past the first two is ignored. A report of "-1" parses but decodes to null.
    for (const auto& c : cases) {
        auto result = runTovaro(c.arguments);
        EXPECT_EQ(result.status, 0) << c.arguments[1] << " " << c.arguments[2] << ": " << result.err;
        EXPECT_EQ(result.out, c.out) << c.arguments[1] << " " << c.arguments[2];
    }
}

TEST(ReportCommand, RejectsBadInput)
{
    // Wrong argument counts, report numbers that are not plain decimal or that overflow, an odd
    // digit count, a 0x prefix, non-hex digits and a space inside a byte pair are all rejected.
    std::vector<std::vector<std::string>> cases = {
        {"report"},
        {"report", "1"},
        {"report", "1", "03", "extra"},
        {"report", "one", "03"},
        {"report", "", "03"},
        {"report", "1x", "03"},
        {"report", "0x1", "03"},
        {"report", "99999999999999999999", "03"},
        {"report", "1", "031"},
        {"report", "1", "0x03"},
        {"report", "1", "zz"},
        {"report", "1", "0 3"},
    };
    for (const auto& arguments : cases) {
        auto result = runTovaro(arguments);
        EXPECT_EQ(result.status, 2) << arguments.size();
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(result.err.empty());
    }
}
