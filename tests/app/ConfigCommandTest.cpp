/*
 * Runs the config subcommand through runTovaro against a file in a temporary directory and checks
 * its exit status, standard output and standard error. Each test covers one state of that file:
 * missing, valid but with absent and extra keys, unparseable, or bad arguments. Together they fix
 * the contract: the printed line is the encodeLine form of the configuration that was loaded, a
 * missing file leaves the defaults written, a broken file is copied aside before the defaults
 * replace it, and argument errors give status 2 with a prefixed message.
 */
#include "app/cli/CliRunner.h"
#include "app/cli/Command.h"

#include "core/Files.h"
#include "model/AppConfig.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>

using namespace tovaro;
using test::runTovaro;
namespace fs = std::filesystem;

TEST(ConfigCommand, PrintsTheSavedConfigurationOnOneLine)
{
    test::TempDir dir;
    fs::path file = dir / "mappings.json";
    test::CliResult result = runTovaro({"config", "--config", file.string()});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, AppConfig::defaultConfig().encodeLine() + "\n");
    // The same object as the file the store wrote.
    EXPECT_EQ(nlohmann::json::parse(result.out), nlohmann::json::parse(files::read(file).value_or("")));
}

TEST(ConfigCommand, ShowsWhatTheStoreLoadedAndSavesNothingElse)
{
    test::TempDir dir;
    fs::path file = dir / "mappings.json";
    // One binding whose press has no repeatable key, an integer micGain and a key the
    // configuration does not know.
    const std::string text = R"({"bindings":[{"code":"voice","label":"v","symbol":"s","press":{"kind":"none"}}],)"
                             R"("micGain":2,"unknown":true})";
    ASSERT_TRUE(files::writeAtomically(file, text));
    test::CliResult result = runTovaro({"config", "--config", file.string()});
    EXPECT_EQ(result.status, 0);
    auto printed = nlohmann::json::parse(result.out);
    EXPECT_EQ(printed.size(), 11u); // every key, the unknown one dropped
    // nlohmann::json compares numbers by value across integer and float types, so the printed 2.0
    // matches here.
    EXPECT_EQ(printed["micGain"], 2.0);
    // The file has no longPressMs, yet the printed object has one.
    EXPECT_EQ(printed["longPressMs"], 550);
    EXPECT_EQ(printed["bindings"][0]["press"], nlohmann::json::parse(R"({"kind":"none","repeatable":false})"));
    EXPECT_EQ(files::read(file), text); // a good file is only read
}

TEST(ConfigCommand, ABrokenFileIsKeptAsACopyAndTheDefaultsShown)
{
    test::TempDir dir;
    fs::path file = dir / "mappings.json";
    ASSERT_TRUE(files::writeAtomically(file, "{\"bindings\": ["));
    test::CliResult result = runTovaro({"config", "--config", file.string()});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, AppConfig::defaultConfig().encodeLine() + "\n");
    EXPECT_NE(result.err.find("mappings.json.broken-"), std::string::npos) << result.err;
    int copies = 0;
    // rfind(prefix, 0) == 0 is a starts-with test; exactly one such copy must exist, holding the
    // broken bytes unchanged.
    for (const auto& entry : fs::directory_iterator(dir.path()))
        if (entry.path().filename().string().rfind("mappings.json.broken-", 0) == 0) {
            ++copies;
            EXPECT_EQ(files::read(entry.path()), "{\"bindings\": [");
        }
    EXPECT_EQ(copies, 1);
    // The broken file itself is overwritten with encode() of the defaults.
    EXPECT_EQ(files::read(file), AppConfig::defaultConfig().encode());
}

TEST(ConfigCommand, BadInputExitsWithStatusTwo)
{
    test::TempDir dir;
    for (const cli::Arguments& arguments : std::vector<cli::Arguments>{
             {"config", "-x"}, {"config", "--config"}, {"config", "--config", dir.path().string()}}) {
        test::CliResult result = runTovaro(arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err.rfind("tovaro config: ", 0), 0u) << result.err;
    }
}
