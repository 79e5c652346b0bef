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
    auto result = test::runTovaro({"simulate", "-"}, "{\"t\":2,\"recording\":true}\n{\"t\":1,\"recording\":false}\n");
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("standard input: line 2: goes back in time"), std::string::npos) << result.err;
}

TEST(SimulateCommand, BadCommandLinesFailWithStatus2)
{
    for (const auto& arguments : std::vector<cli::Arguments>{{"simulate"}, {"simulate", "demo", "--fast"},
             {"simulate", "demo", "extra"}, {"simulate", "demo", "--home"}, {"simulate", "/no/such/scenario.jsonl"}}) {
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
        if (object.contains("config")) saved = object["config"]["longPressMs"] == 800;
    }
    EXPECT_TRUE(pressed) << result.out;
    EXPECT_TRUE(saved) << result.out;
    auto file = AppConfig::decode(files::read(config).value_or(""));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->longPressMs, 800);
}

TEST(SimulateCommand, HomeHoldsTheRunsConfiguration)
{
    test::TempDir dir;
    auto result = test::runTovaro({"simulate", "-", "--home", (dir / "home").string()}, twoPresses);
    ASSERT_EQ(result.status, 0) << result.err;
    auto file = AppConfig::decode(
        files::read(dir / "home" / "Library/Application Support/Tovaro/mappings.json").value_or(""));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->longPressMs, 800);
}

TEST(SimulateCommand, DemoRunsAndIsTheSameEveryTime)
{
    auto first = test::runTovaro({"simulate", "demo"});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_GT(objects(first.out).size(), 100u);
    auto second = test::runTovaro({"simulate", "demo"});
    EXPECT_EQ(first.out, second.out);
}
