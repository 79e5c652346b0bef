/*
 * Tests the simulate command. It runs a JSONL scenario taken from a file, from "-" for standard
 * input, or from the built-in "demo", and prints a transcript of one JSON object per line. Options
 * pick the configuration file (--config) or a home folder (--home), and --desktop chooses where
 * that home keeps the configuration. The tests check status 2 with empty stdout for bad input,
 * check the saved configuration on disk, and compare the transcripts against committed golden
 * files. objects parses a transcript line by line; twoPresses is the shared scenario.
 */
#include "app/cli/CliRunner.h"

#include "core/Files.h"
#include "model/AppConfig.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

using namespace tovaro;
namespace fs = std::filesystem;

namespace {

std::vector<nlohmann::json> objects(const std::string& text)
{
    std::vector<nlohmann::json> out;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

// The remote appears at t=0. Report 1 is pressed with 07 at 0.5 s and released with 00 at 0.6 s. A
// config line sets longPressMs to 800 at 1 s, and the run ends at 2 s.
const char* twoPresses = R"({"t":0,"remote":{"name":"Chromecast Remote","physicalUUID":"AB-12"}}
{"t":0.5,"hid":{"reportId":1,"bytes":"07"}}
{"t":0.6,"hid":{"reportId":1,"bytes":"00"}}
{"t":1,"config":{"longPressMs":800}}
{"t":2,"end":true}
)";

} // namespace

TEST(SimulateCommand, AMalformedLineFailsWithItsLineNumber)
{
    test::TempDir dir;
    fs::path file = dir / "bad.jsonl";
    ASSERT_TRUE(files::writeAtomically(file, "{\"t\":0,\"end\":true}\n\n{\"t\":1,\"hid\":{\"reportId\":1}\n"));
    auto result = test::runTovaro({"simulate", file.string()});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("line 3"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(file.string()), std::string::npos) << result.err;
}

TEST(SimulateCommand, TimeGoingBackFailsWithItsLineNumber)
{
    // Standard input is named "standard input" in messages, and a time lower than the previous
    // line's fails.
    auto result = test::runTovaro({"simulate", "-"}, "{\"t\":2,\"recording\":true}\n{\"t\":1,\"recording\":false}\n");
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("standard input: line 2: goes back in time"), std::string::npos) << result.err;
}

TEST(SimulateCommand, BadCommandLinesFailWithStatus2)
{
    // These cover a missing scenario, an unknown flag, an extra argument, --home or --desktop
    // without a value, and a scenario file that does not exist. They also cover a desktop name in
    // the wrong case or not known, and --desktop given twice.
    for (const auto& arguments :
        std::vector<cli::Arguments>{{"simulate"}, {"simulate", "demo", "--fast"}, {"simulate", "demo", "extra"},
            {"simulate", "demo", "--home"}, {"simulate", "/no/such/scenario.jsonl"}, {"simulate", "demo", "--desktop"},
            {"simulate", "demo", "--desktop", "windows"}, {"simulate", "demo", "--desktop", "macOS"},
            {"simulate", "demo", "--desktop", "linux", "--desktop", "macos"}}) {
        auto result = test::runTovaro(arguments);
        EXPECT_EQ(result.status, 2) << arguments.back();
        EXPECT_NE(result.err, "") << arguments.back();
        EXPECT_EQ(result.out, "");
    }
}

TEST(SimulateCommand, RunsAScenarioFromStandardInputAndSavesIntoTheGivenConfigFile)
{
    test::TempDir dir;
    fs::path config = dir / "cfg" / "mappings.json";
    fs::create_directories(config.parent_path()); // a named file's folder is not made
    auto result = test::runTovaro({"simulate", "-", "--config", config.string()}, twoPresses);
    ASSERT_EQ(result.status, 0) << result.err;
    auto transcript = objects(result.out);
    bool pressed = false, saved = false;
    for (const auto& object : transcript) {
        if (object.contains("post")
            && object["post"] == nlohmann::json::parse(R"({"type":"keyDown","keyCode":36,"flags":256})"))
            pressed = true;
        // If several config lines appear, the last one decides.
        if (object.contains("config")) saved = object["config"]["longPressMs"] == 800;
    }
    EXPECT_TRUE(pressed) << result.out;
    EXPECT_TRUE(saved) << result.out;
    // The value is checked again in the file itself, not only in the transcript.
    auto file = AppConfig::decode(files::read(config).value_or(""));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->longPressMs, 800);
}

// The configuration is where the application keeps it on the machine's desktop: a Linux
// desktop's unless --desktop asks for a Mac.
TEST(SimulateCommand, HomeHoldsTheRunsConfigurationWhereTheDesktopKeepsIt)
{
    struct Case {
        cli::Arguments desktop;
        fs::path configFile;
    };
    for (const Case& c : std::vector<Case>{{{}, ".config/Tovaro/mappings.json"},
             {{"--desktop", "linux"}, ".config/Tovaro/mappings.json"},
             {{"--desktop", "macos"}, "Library/Application Support/Tovaro/mappings.json"}}) {
        test::TempDir dir;
        // Only --home is given, so the configuration path is derived from it plus the desktop's
        // relative path below.
        cli::Arguments arguments{"simulate", "-", "--home", (dir / "home").string()};
        arguments.insert(arguments.end(), c.desktop.begin(), c.desktop.end());
        auto result = test::runTovaro(arguments, twoPresses);
        ASSERT_EQ(result.status, 0) << result.err;
        auto file = AppConfig::decode(files::read(dir / "home" / c.configFile).value_or(""));
        ASSERT_TRUE(file) << c.configFile;
        EXPECT_EQ(file->longPressMs, 800);
    }
}

// The committed transcripts come out of the command itself: a Mac's with --desktop macos, a Linux
// desktop's without it.
TEST(SimulateCommand, RepeatsEveryGoldenTranscriptByteForByte)
{
    const fs::path folder = test::sourceDir() / "tests/app/scenarios";
    std::vector<std::string> scenarios{"demo"};
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string file = entry.path().filename().string();
        // Files ending in ".linux.expected.jsonl" also end in ".expected.jsonl", so only inputs
        // are collected.
        if (file.ends_with(".jsonl") && !file.ends_with(".expected.jsonl")) scenarios.push_back(entry.path().string());
    }
    // The folder must add at least one scenario next to demo.
    ASSERT_GT(scenarios.size(), 1u);
    for (const std::string& scenario : scenarios) {
        // The golden name drops the folder and extension, so a.jsonl is compared with
        // a.expected.jsonl and a.linux.expected.jsonl.
        const std::string name
            = scenario == "demo" ? scenario : fs::path(scenario).filename().replace_extension().string();
        const auto onMac = test::runTovaro({"simulate", scenario, "--desktop", "macos"});
        ASSERT_EQ(onMac.status, 0) << name << ": " << onMac.err;
        // Compared whole: GoldenScenarioTest shows where a transcript starts to differ.
        EXPECT_TRUE(onMac.out == files::read(folder / (name + ".expected.jsonl")).value_or("")) << name;
        const auto onLinux = test::runTovaro({"simulate", scenario});
        ASSERT_EQ(onLinux.status, 0) << name << ": " << onLinux.err;
        EXPECT_TRUE(onLinux.out == files::read(folder / (name + ".linux.expected.jsonl")).value_or("")) << name;
    }
}

TEST(SimulateCommand, DemoRunsAndIsTheSameEveryTime)
{
    auto first = test::runTovaro({"simulate", "demo"});
    ASSERT_EQ(first.status, 0) << first.err;
    // More than 100 lines, and identical text across two runs, so the output must not depend on
    // wall-clock time.
    EXPECT_GT(objects(first.out).size(), 100u);
    auto second = test::runTovaro({"simulate", "demo"});
    EXPECT_EQ(first.out, second.out);
}
