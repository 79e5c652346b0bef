/*
 * Checks how run switches are read and checked. RunOptions::parse sorts arguments into service
 * settings (remote, events, audio, transcript, config), the launch switches passed on to the
 * application, and a record of which service switches were named. It throws std::invalid_argument
 * for unknown, repeated or valueless switches. chooseService maps each service value to one row of
 * the remote, events or audio table, splitting off an argument after a colon where the row takes
 * one. The last tests run the built program and expect status 2 and a message on standard error.
 */
#include "app/run/RunOptions.h"
#include "app/run/RunServices.h"

#include "app/cli/CliRunner.h"
#include "core/Files.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tovaro;
using namespace tovaro::run;
using Strings = std::vector<std::string>;

TEST(RunOptions, ServiceSwitchesAreReadAndTheApplicationsOwnPassOnInTheirOrder)
{
    // With no arguments every field keeps its default; transcript and configFile are optionals, so
    // EXPECT_FALSE checks that they hold nothing.
    const RunOptions defaults = RunOptions::parse({});
    EXPECT_EQ(defaults.remote, "bluez");
    EXPECT_EQ(defaults.events, "auto");
    EXPECT_EQ(defaults.audio, "auto");
    EXPECT_FALSE(defaults.transcript);
    EXPECT_FALSE(defaults.configFile);
    EXPECT_TRUE(defaults.serviceSwitches.empty());

    // Service and launch switches are interleaved here, so the test shows that each group keeps
    // its own relative order after parsing.
    const RunOptions options = RunOptions::parse(
        {"--open-popover", "--remote", "scenario:/tmp/s.jsonl", "--appearance", "dark", "--events", "x11",
            "--transcript", "t.jsonl", "--audio", "sim", "--page", "mappings", "--config", "c.json", "--no-activate"});
    EXPECT_EQ(options.remote, "scenario:/tmp/s.jsonl");
    EXPECT_EQ(options.events, "x11");
    EXPECT_EQ(options.transcript, std::filesystem::path("t.jsonl"));
    EXPECT_EQ(options.configFile, std::filesystem::path("c.json"));
    // Launch switches keep their values beside them, while --open-popover and --no-activate stand
    // alone, so the parser tells per switch whether a value follows.
    EXPECT_EQ(options.launchSwitches,
        (Strings{"--open-popover", "--appearance", "dark", "--page", "mappings", "--no-activate"}));
    // Which services were named, even with their usual values: a running application reports them.
    EXPECT_EQ(options.serviceSwitches, (Strings{"--remote", "--events", "--transcript", "--audio", "--config"}));
    // A value that looks like a switch is a value.
    EXPECT_EQ(RunOptions::parse({"--appearance", "--remote"}).serviceSwitches, Strings{});
}

TEST(RunOptions, RejectsWhatItDoesNotKnowRepeatsAndMissingValues)
{
    // Each case pairs arguments with the exact what() text the parser must throw; a case that
    // parses at all is reported with its message through ADD_FAILURE.
    struct Case {
        Strings arguments;
        std::string message;
    } cases[] = {
        {{"--bluetooth"}, "unknown option '--bluetooth'"},
        {{"demo"}, "unknown option 'demo'"},
        {{"--remote", "demo", "--remote", "none"}, "--remote given twice"},
        {{"--open-popover", "--open-popover"}, "--open-popover given twice"},
        {{"--events"}, "--events needs a value"},
        {{"--transcript", ""}, "--transcript needs a value"},
        {{"--appearance"}, "--appearance needs a value"},
    };
    // A repeated flag without a value is rejected like a repeated service switch, a bare word
    // counts as an unknown option, and an empty string counts as no value.
    for (const auto& c : cases) {
        try {
            RunOptions::parse(c.arguments);
            ADD_FAILURE() << c.message;
        } catch (const std::invalid_argument& error) {
            // Only std::invalid_argument is caught, so any other exception type fails the test
            // instead of counting as a rejection.
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

namespace {

// The row `value` names in `choices` ("" when none does) and its argument.
template <class Service>
std::pair<std::string, std::string> chosenRow(std::span<const ServiceChoice<Service>> choices, const std::string& value)
{
    // Catching the throw here lets each table case be checked with plain equality, the rejected
    // values included.
    try {
        const auto chosen = chooseService(choices, "--switch", value);
        // The argument is the text after the row's prefix, e.g. 'scenario:/a/b:c.jsonl' yields
        // '/a/b:c.jsonl'.
        return {std::string(chosen.choice->name), chosen.argument};
    } catch (const std::invalid_argument&) {
        return {"", ""};
    }
}

} // namespace

TEST(RunServices, EachSwitchValueNamesOneRowOfItsTable)
{
    enum class Switch { remote, events, audio };
    // Values split at their first colon only, so 'scenario:/a/b:c.jsonl' keeps '/a/b:c.jsonl'
    // whole. 'scenario' and 'scenario:' match nothing because that row needs a non-empty argument,
    // while 'demo:x' and 'bluez:hci1' match nothing because those rows take none.
    struct Case {
        Switch table;
        std::string value;
        std::string name; // empty: no row
        std::string argument;
    } cases[] = {
        {Switch::remote, "none", "none", ""},
        {Switch::remote, "demo", "demo", ""},
        {Switch::remote, "scenario:/a/b:c.jsonl", "scenario", "/a/b:c.jsonl"},
        {Switch::remote, "scenario", "", ""},
        {Switch::remote, "scenario:", "", ""},
        {Switch::remote, "demo:x", "", ""},
        {Switch::remote, "bluez", "bluez", ""},
        {Switch::remote, "bluez:hci1", "", ""},
        {Switch::events, "auto", "auto", ""},
        {Switch::events, "uinput", "uinput", ""},
        {Switch::events, "x11", "x11", ""},
        {Switch::events, "sim", "sim", ""},
        {Switch::events, "wayland", "", ""},
        {Switch::audio, "sim", "sim", ""},
        {Switch::audio, "pulse", "pulse", ""},
        {Switch::audio, "auto", "auto", ""},
        {Switch::audio, "jack", "", ""},
    };
    for (const auto& c : cases) {
        // The three tables have different ServiceChoice types, but each chosenRow instantiation
        // returns the same pair type, so the conditional chain can pick a table per case.
        const auto [name, argument] = c.table == Switch::remote ? chosenRow(remoteChoices(), c.value)
            : c.table == Switch::events                         ? chosenRow(eventsChoices(), c.value)
                                                                : chosenRow(audioChoices(), c.value);
        EXPECT_EQ(name, c.name) << c.value;
        EXPECT_EQ(argument, c.argument) << c.value;
    }
}

TEST(RunCommand, WrongSwitchesEndTheRunBeforeAnythingStarts)
{
    test::TempDir dir;
    const auto broken = dir / "broken.jsonl";
    ASSERT_TRUE(files::writeAtomically(broken, "{\"t\":1,\"hid\":{\"reportId\":1,\"bytes\":\"03\"}}\n{\"t\":0.5}\n"));
    // Some cases lead with 'run' and some do not, and both go through the same checks. The value
    // errors list each table's accepted names.
    struct Case {
        Strings arguments;
        std::string message;
    } cases[] = {
        {{"run", "--remote", "hci0"}, "--remote is bluez|none|demo|scenario:FILE, not 'hci0'"},
        {{"--events", "wayland"}, "--events is auto|uinput|x11|sim, not 'wayland'"},
        {{"--audio", "jack"}, "--audio is auto|pulse|sim, not 'jack'"},
        {{"--remote", "scenario:" + (dir / "missing.jsonl").string()}, "cannot read"},
        {{"--remote", "scenario:" + broken.string()}, broken.string() + ": line 2"},
        {{"run", "--frobnicate"}, "unknown option '--frobnicate'"},
    };
    for (const auto& c : cases) {
        // Every case, from a bad switch value to an unreadable or invalid scenario file, must end
        // with status 2; the message is matched as a substring of standard error.
        const auto result = test::runTovaro(c.arguments);
        EXPECT_EQ(result.status, 2) << c.message;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

TEST(RunCommand, WithoutADisplayItSaysHowToStartOne)
{
    test::ScopedEnvironment environment;
    // Removing DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM leaves the run no display to open, so
    // it must stop with status 2 and name a way to start one.
    environment.set("DISPLAY", std::nullopt);
    environment.set("WAYLAND_DISPLAY", std::nullopt);
    environment.set("QT_QPA_PLATFORM", std::nullopt);
    const auto result = test::runTovaro({});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("xvfb-run"), std::string::npos) << result.err;
}
