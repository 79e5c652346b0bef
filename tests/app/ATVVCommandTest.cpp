/*
 * Runs the atvv subcommand in-process through runTovaro and checks its stdout, stderr and exit
 * status. Each packet given as hex text prints exactly one JSON line, and malformed input exits
 * with status 2 and a prefixed message.
 */
#include "app/cli/CliRunner.h"
#include "app/cli/Command.h"

#include <gtest/gtest.h>

#include <sstream>

using tovaro::cli::Arguments;
using tovaro::test::runTovaro;

TEST(ATVVCommand, PrintsOneJsonShapePerPacketCase)
{
    // Hex bytes may come as one spaced argument or split over several. Multi-byte fields read high
    // byte first: "0C 0F 01" gives code 0x0F01 = 3841, and the sync predictor FF 38 reads as
    // signed -200. Under "--version v0.4" the same sync bytes print as unknown.
    const std::pair<Arguments, std::string> cases[] = {
        {{"atvv", "04 01 02 07"}, R"({"audioStart":{"reason":1,"codec":"adpcm16k","streamID":7}})"},
        {{"atvv", "04", "01", "01"}, R"({"audioStart":{"reason":1,"codec":"adpcm8k","streamID":0}})"},
        {{"atvv", "0002"}, R"({"audioStop":{"reason":2}})"},
        {{"atvv", "0A 02 00 10 FF 38 20"},
            R"({"audioSync":{"codec":"adpcm16k","sequence":16,"predictor":-200,"stepIndex":32}})"},
        {{"atvv", "0A 02 00 10 FF 38 20", "--version", "v0.4"}, R"({"unknown":"0A 02 00 10 FF 38 20"})"},
        {{"atvv", "0B 01 00 01 03 00 78"},
            R"({"capabilities":{"version":"v1.0","codecs":1,"interactionModel":3,"frameSize":120,"summary":"v1.0 · 8 kHz ADPCM · 帧长 120"}})"},
        {{"atvv", "0b 00 04 00 03 00 86 00 14"},
            R"({"capabilities":{"version":"v0.4","codecs":3,"interactionModel":0,"frameSize":134,"summary":"v0.4 · 16 kHz ADPCM · 帧长 134"}})"},
        {{"atvv", "0C 0F 01"}, R"({"micOpenError":{"code":3841}})"},
        {{"atvv", "0C 0F"}, R"({"unknown":"0C 0F"})"},
        {{"atvv", "08"}, R"({"startSearch":{}})"},
    };
    for (const auto& [arguments, expected] : cases) {
        tovaro::test::CliResult r = runTovaro(arguments);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, expected + "\n");
        EXPECT_EQ(r.err, "");
    }
}

// Each case must fail without printing anything: no packet, a non-hex digit, "041" as one token, a
// version value that is refused, a "--version" with no value, and an unknown option.
TEST(ATVVCommand, BadInputExitsWithStatus2AndAMessage)
{
    const Arguments cases[] = {
        {"atvv"},
        {"atvv", "0G"},
        {"atvv", "041"},
        {"atvv", "04", "--version", "v2"},
        {"atvv", "04", "--version"},
        {"atvv", "04", "--bogus"},
    };
    for (const Arguments& arguments : cases) {
        tovaro::test::CliResult r = runTovaro(arguments);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("tovaro atvv: "), std::string::npos) << r.err;
    }
}
