// The promises the `tovaro` command makes whatever the subcommand: --version, help, and how it
// fails (a message on standard error that starts with "tovaro COMMAND:", and status 2).
#include "app/cli/CliRunner.h"
#include "app/cli/Command.h"
#include "app/cli/Version.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tovaro;
using test::runTovaro;
namespace fs = std::filesystem;

namespace {

// One expected outcome: the exit status plus prefixes of both output streams.
struct Case {
    cli::Arguments arguments;
    int status;
    std::string outStart; // standard output starts with it
    std::string errStart; // standard error starts with it ("" when it must be empty)
};

// Builds the trace label only. Each argument is wrapped in single quotes so empty or spaced
// arguments stay visible; {"help","atvv"} gives tovaro 'help' 'atvv'.
std::string joined(const cli::Arguments& arguments)
{
    std::string line = "tovaro";
    for (const auto& argument : arguments) line += " '" + argument + "'";
    return line;
}

} // namespace

TEST(CommandLine, EveryCommandLineGivesItsStatusAndMessage)
{
    test::TempDir dir;
    // The file's parent folder does not exist. The config, keymap, simulate and run commands must
    // each refuse it; only the config message is checked in full.
    const std::string missing = (dir / "no-such-folder" / "mappings.json").string();
    const std::string version = std::string("tovaro ") + cli::version + "\n";
    const std::vector<Case> cases{
        {{"--version"}, 0, version, ""},
        {{"--version", "now"}, 2, "", "tovaro --version: unexpected argument 'now'"},
        {{"help"}, 0, "usage: tovaro <command> [arguments]\n", ""},
        {{"--help"}, 0, "usage: tovaro <command> [arguments]\n", ""},
        {{"help", "atvv"}, 0, "usage: tovaro atvv HEX [--version v0.4|v1.0]", ""},
        {{"help", "config"}, 0, "usage: tovaro config [--config FILE]", ""},
        {{"help", "help"}, 0, "usage: tovaro help [COMMAND]", ""},
        {{"help", "bogus"}, 2, "", "tovaro help: unknown command 'bogus' (try: tovaro help)"},
        {{"help", "atvv", "config"}, 2, "", "tovaro help: unexpected argument 'config'"},
        {{"bogus"}, 2, "", "tovaro: unknown command 'bogus' (try: tovaro help)"},
        {{"atvv", ""}, 2, "", "tovaro atvv: missing the packet's hex bytes"},
        {{"atvv", " "}, 2, "", "tovaro atvv: missing the packet's hex bytes"},
        {{"config", "--config", missing}, 2, "",
            "tovaro config: the folder " + (dir / "no-such-folder").string() + " does not exist"},
        {{"keymap", "--config", missing}, 2, "", "tovaro keymap: the folder "},
        {{"simulate", "demo", "--config", missing}, 2, "", "tovaro simulate: the folder "},
        {{"run", "--config", missing}, 2, "", "tovaro run: the folder "},
        {{"icon", "--out", (dir / "icon.gif").string()}, 2, "",
            "tovaro icon: --out needs a name ending in .png or .svg"},
        {{"icon", "--out", (dir / "icon").string()}, 2, "", "tovaro icon: --out needs a name ending in .png or .svg"},
        {{"snapshot", "popover", "--out", (dir / "p.gif").string()}, 2, "",
            "tovaro snapshot: --out needs a name ending in .png,"},
        {{"snapshot", "popover", "--out", (dir / "p.svg").string()}, 2, "",
            "tovaro snapshot: --out needs a name ending in .png,"},
        {{"snapshot", "keymap-guide", "--out", (dir / "k.gif").string()}, 2, "",
            "tovaro snapshot: --out needs a name ending in .png or .svg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(joined(c.arguments));
        const test::CliResult result = runTovaro(c.arguments);
        EXPECT_EQ(result.status, c.status);
        // This is a prefix comparison. An empty expected prefix always matches, so the empty case
        // needs the extra check below.
        EXPECT_EQ(result.out.substr(0, c.outStart.size()), c.outStart) << result.out;
        if (c.outStart.empty()) {
            EXPECT_EQ(result.out, "");
        }
        EXPECT_EQ(result.err.substr(0, c.errStart.size()), c.errStart) << result.err;
        if (c.errStart.empty()) {
            EXPECT_EQ(result.err, "");
        }
    }
    EXPECT_FALSE(fs::exists(dir / "no-such-folder")) << "a mistyped folder is not made";
    // The directory must stay empty: refused --out names wrote no file, and the missing folder was
    // not created.
    EXPECT_TRUE(fs::is_empty(dir.path())) << "nothing was written under a refused name";
}

TEST(CommandLine, EveryCommandFailsTheSameWay)
{
    ASSERT_FALSE(cli::commands().empty());
    // Iterates the command registry. Each entry pairs a name with a command whose `usage` is what
    // help must print.
    for (const auto& [name, command] : cli::commands()) {
        SCOPED_TRACE(name);
        const test::CliResult result = runTovaro({name, "--no-such-option"});
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        // rfind(prefix, 0) == 0 is true only when the error starts with "tovaro NAME: ".
        EXPECT_EQ(result.err.rfind("tovaro " + name + ": ", 0), 0u) << result.err;
        // The first newline is the last character, so the error is exactly one line ending in a
        // newline.
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line: " << result.err;

        const test::CliResult help = runTovaro({"help", name});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.out, "usage: tovaro " + command.usage + "\n");
    }
}
