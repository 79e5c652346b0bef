// Golden transcripts: every scenario under tests/app/scenarios (NAME.jsonl) and the built-in demo
// run on the simulated machine, once as a Mac and once as a Linux desktop; the transcript must
// equal NAME.expected.jsonl (the Mac's) or NAME.linux.expected.jsonl byte for byte.
// TOVARO_REGENERATE_GOLDEN=1 rewrites the expected files instead (review them before committing).
#include "app/sim/DemoScenario.h"
#include "app/sim/Scenario.h"
#include "app/sim/SimulatedWorld.h"
#include "app/sim/Transcript.h"
#include "core/Files.h"
#include "model/RemoteButtonCatalog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace tovaro;
namespace fs = std::filesystem;

namespace {

// The demo is not a file in the scenario folder; this name selects the built-in text and is kept
// first in the list.
const std::string demoName = "demo";
// Both desktops' expected files share this ending, which is how scenarioNames skips them and
// GoldenFiles finds them.
const std::string expectedSuffix = ".expected.jsonl";

fs::path scenarioFolder()
{
    return test::sourceDir() / "tests/app/scenarios";
}

// One scenario on one desktop.
struct Golden {
    std::string scenario;
    DesktopFlavour desktop = DesktopFlavour::macOS;
};

// gtest calls PrintTo to show a parameter in failure output, so a failing case names its scenario
// and desktop.
void PrintTo(const Golden& golden, std::ostream* out)
{
    *out << golden.scenario << (golden.desktop == DesktopFlavour::macOS ? " on a Mac" : " on a Linux desktop");
}

// The Mac's transcripts were there first and keep their plain name.
std::string expectedFileName(const Golden& golden)
{
    // E.g. scenario 'demo' gives 'demo.expected.jsonl' on a Mac and 'demo.linux.expected.jsonl' on
    // a Linux desktop.
    return golden.scenario + (golden.desktop == DesktopFlavour::macOS ? "" : ".linux") + expectedSuffix;
}

std::vector<std::string> scenarioNames()
{
    std::vector<std::string> names{demoName};
    // The error_code form keeps a missing folder from throwing; the list then holds only the demo.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(scenarioFolder(), error)) {
        std::string file = entry.path().filename().string();
        const std::string suffix = ".jsonl";
        // Every desktop's expected file ends alike, so none is taken for a scenario.
        if (file.size() <= suffix.size() || !file.ends_with(suffix) || file.ends_with(expectedSuffix)) continue;
        // E.g. 'hold.jsonl' becomes 'hold'; a file named just '.jsonl' was already skipped by the
        // size check.
        names.push_back(file.substr(0, file.size() - suffix.size()));
    }
    // The sort starts after the demo, so the demo stays first whatever the folder holds, and the
    // test order does not depend on directory order.
    std::sort(names.begin() + 1, names.end());
    return names;
}

std::vector<Golden> goldens(DesktopFlavour desktop)
{
    std::vector<Golden> out;
    for (const std::string& name : scenarioNames()) out.push_back(Golden{name, desktop});
    return out;
}

std::string scenarioText(const std::string& name)
{
    // An unreadable scenario file gives an empty string, which the test rejects before running it.
    if (name == demoName) return std::string(sim::demoScenarioText());
    return files::read(scenarioFolder() / (name + ".jsonl")).value_or("");
}

std::string runScenario(const std::string& text, DesktopFlavour desktop)
{
    std::ostringstream out;
    sim::Transcript transcript(out);
    // Each run gets a fresh temporary home, so no scenario starts from files another one left.
    test::TempDir home;
    sim::SimulatedWorld world(transcript, sim::SimulatedWorld::Options{.home = home.path(), .desktop = desktop});
    // Scenario::parse throws ScenarioError on a bad line, which fails the calling test.
    world.run(sim::Scenario::parse(text));
    return out.str();
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) out.push_back(line);
    return out;
}

bool regenerating()
{
    // Only the exact value '1' turns regeneration on; unset, empty or any other value means
    // compare.
    const char* flag = std::getenv("TOVARO_REGENERATE_GOLDEN");
    return flag && std::string(flag) == "1";
}

} // namespace

class GoldenScenario : public testing::TestWithParam<Golden> { };

TEST_P(GoldenScenario, TranscriptMatchesTheExpectedFile)
{
    const Golden& golden = GetParam();
    std::string text = scenarioText(golden.scenario);
    ASSERT_FALSE(text.empty()) << golden.scenario;
    std::string transcript = runScenario(text, golden.desktop);
    fs::path expectedFile = scenarioFolder() / expectedFileName(golden);
    // When regenerating, the transcript is written and nothing is compared, so this test then
    // passes whatever the output.
    if (regenerating()) {
        ASSERT_TRUE(files::writeAtomically(expectedFile, transcript)) << expectedFile;
        return;
    }
    auto expected = files::read(expectedFile);
    ASSERT_TRUE(expected) << "missing " << expectedFile << " (run with TOVARO_REGENERATE_GOLDEN=1)";
    // Line by line first, so a difference shows where it starts.
    auto got = lines(transcript);
    auto want = lines(*expected);
    // ASSERT stops at the first differing line, numbered from 1. The size check and the whole-text
    // check then catch extra lines and differences in a final newline or line endings.
    for (size_t i = 0; i < std::min(got.size(), want.size()); ++i) ASSERT_EQ(got[i], want[i]) << "line " << i + 1;
    EXPECT_EQ(got.size(), want.size());
    EXPECT_EQ(transcript, *expected);
}

TEST_P(GoldenScenario, TranscriptIsInTimeOrderWithThreeDecimalTimesAndOneEffectPerLine)
{
    std::string transcript = runScenario(scenarioText(GetParam().scenario), GetParam().desktop);
    // The regex puts t first with no leading zeros and exactly three decimals, e.g. 12.500 matches
    // but 012.5 does not, followed by one more key made of letters.
    static const std::regex shape(R"re(^\{"t":(0|[1-9][0-9]*)\.[0-9]{3},"[a-zA-Z]+":.*\}$)re");
    static const std::set<std::string> keys{
        "post", "run", "open", "row", "status", "atvvWrite", "defaultInput", "bridge", "config"};
    // Equal times on adjacent lines are allowed; only a step back fails.
    double previous = 0;
    for (const std::string& line : lines(transcript)) {
        ASSERT_TRUE(std::regex_match(line, shape)) << line;
        auto object = nlohmann::json::parse(line);
        // The regex alone would accept more keys after the first, so the parsed object must have
        // exactly two members.
        ASSERT_EQ(object.size(), 2u) << line;
        double t = object["t"].get<double>();
        EXPECT_GE(t, previous) << line;
        previous = t;
        for (const auto& item : object.items()) {
            if (item.key() == "t") continue;
            EXPECT_TRUE(keys.count(item.key())) << line;
        }
    }
}

std::string testName(const testing::TestParamInfo<Golden>& info)
{
    std::string name = info.param.scenario;
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

// The two instantiations use different prefixes, so one scenario name does not clash between
// desktops. scenarioNames is read when these are set up, before any test runs.
INSTANTIATE_TEST_SUITE_P(Scenarios, GoldenScenario, testing::ValuesIn(goldens(DesktopFlavour::macOS)), testName);
INSTANTIATE_TEST_SUITE_P(
    LinuxScenarios, GoldenScenario, testing::ValuesIn(goldens(DesktopFlavour::linuxDesktop)), testName);

// An expected file without its scenario would never be compared, and a misnamed one would be
// taken for nothing at all.
TEST(GoldenFiles, EachExpectedFileBelongsToAScenarioOnOneDesktop)
{
    // known holds every expected file name that some scenario would use on either desktop.
    std::set<std::string> known;
    for (DesktopFlavour desktop : {DesktopFlavour::macOS, DesktopFlavour::linuxDesktop}) {
        for (const Golden& golden : goldens(desktop)) known.insert(expectedFileName(golden));
    }
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(scenarioFolder(), error)) {
        std::string file = entry.path().filename().string();
        if (file.ends_with(expectedSuffix)) {
            // E.g. the expected file of a removed scenario, or one with a misspelt desktop part,
            // is reported here.
            EXPECT_TRUE(known.count(file)) << file;
        }
    }
    // Unlike scenarioNames, this test fails if the folder cannot be listed.
    EXPECT_FALSE(error) << error.message();
}

TEST(DemoScenario, HasARowForEveryButtonOfTheRemote)
{
    std::set<std::string> codes;
    for (const std::string& line :
        lines(runScenario(std::string(sim::demoScenarioText()), sim::SimulatedMachineOptions{}.desktop))) {
        auto object = nlohmann::json::parse(line);
        // Only 'row' lines count, each carrying the code of the button it shows.
        if (object.contains("row")) codes.insert(object["row"]["code"].get<std::string>());
    }
    auto bindings = RemoteButtonCatalog::defaultBindings();
    // Pinning the catalogue to 15 bindings makes a removed binding fail here too, not only a new
    // one that the demo lacks.
    ASSERT_EQ(bindings.size(), 15u);
    for (const ButtonBinding& binding : bindings) EXPECT_TRUE(codes.count(binding.code)) << binding.code;
}
