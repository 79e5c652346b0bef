#include "app/cli/Command.h"

#include "core/Files.h"
#include "model/AppConfig.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>

using namespace tovaro;
namespace fs = std::filesystem;

namespace {

struct CommandResult {
    int status;
    std::string out;
    std::string err;
};

CommandResult run(const cli::Arguments& arguments)
{
    std::istringstream in;
    std::ostringstream out, err;
    cli::Io io{in, out, err};
    int status = cli::runCommandLine(arguments, io);
    return {status, out.str(), err.str()};
}

} // namespace

TEST(ConfigCommand, PrintsTheSavedConfigurationOnOneLine)
{
    test::TempDir dir;
    fs::path file = dir / "mappings.json";
    CommandResult result = run({"config", "--config", file.string()});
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
    const std::string text = R"({"bindings":[{"code":"voice","label":"v","symbol":"s","press":{"kind":"none"}}],)"
                             R"("micGain":2,"unknown":true})";
    ASSERT_TRUE(files::writeAtomically(file, text));
    CommandResult result = run({"config", "--config", file.string()});
    EXPECT_EQ(result.status, 0);
    auto printed = nlohmann::json::parse(result.out);
    EXPECT_EQ(printed.size(), 11u); // every key, the unknown one dropped
    EXPECT_EQ(printed["micGain"], 2.0);
    EXPECT_EQ(printed["longPressMs"], 550);
    EXPECT_EQ(printed["bindings"][0]["press"], nlohmann::json::parse(R"({"kind":"none","repeatable":false})"));
    EXPECT_EQ(files::read(file), text); // a good file is only read
}

TEST(ConfigCommand, ABrokenFileIsKeptAsACopyAndTheDefaultsShown)
{
    test::TempDir dir;
    fs::path file = dir / "mappings.json";
    ASSERT_TRUE(files::writeAtomically(file, "{\"bindings\": ["));
    CommandResult result = run({"config", "--config", file.string()});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, AppConfig::defaultConfig().encodeLine() + "\n");
    EXPECT_NE(result.err.find("mappings.json.broken-"), std::string::npos) << result.err;
    int copies = 0;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        if (entry.path().filename().string().rfind("mappings.json.broken-", 0) == 0) {
            ++copies;
            EXPECT_EQ(files::read(entry.path()), "{\"bindings\": [");
        }
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(files::read(file), AppConfig::defaultConfig().encode());
}

TEST(ConfigCommand, BadInputExitsWithStatusTwo)
{
    test::TempDir dir;
    for (const cli::Arguments& arguments : std::vector<cli::Arguments>{
             {"config", "-x"}, {"config", "--config"}, {"config", "--config", dir.path().string()}}) {
        CommandResult result = run(arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err.rfind("tovaro config: ", 0), 0u) << result.err;
    }
}
