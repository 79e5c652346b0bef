#include "app/sim/TranscribingPorts.h"

#include "platform/sim/SimProcessLauncher.h"
#include "platform/sim/SimWorkspace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tovaro;
using namespace tovaro::sim;

TEST(TranscribingPorts, ProgramsAreReportedAndStillStarted)
{
    SimProcessLauncher machine;
    std::vector<std::string> seen;
    TranscribingProcessLauncher launcher(machine, "/bin/zsh", [&](const std::string& path, const auto& arguments) {
        std::string line = path;
        for (const auto& argument : arguments) line += " [" + argument + "]";
        seen.push_back(line);
    });
    launcher.run("/usr/bin/pmset", {"displaysleepnow"});
    launcher.runShellCommand("open -a Notes");
    EXPECT_EQ(seen, (std::vector<std::string>{"/usr/bin/pmset [displaysleepnow]", "/bin/zsh [-lc] [open -a Notes]"}));
    EXPECT_EQ(machine.launches(),
        (std::vector<SimProcessLauncher::Launch>{
            {"/usr/bin/pmset", {"displaysleepnow"}}, {"/bin/zsh", {"-lc", "open -a Notes"}}}));
}

TEST(TranscribingPorts, WorkspaceRequestsAreReportedAndStillMade)
{
    SimWorkspace machine("/Users/sim");
    machine.installApplication("com.apple.Notes", "/Applications/Notes.app");
    std::vector<std::string> seen;
    TranscribingWorkspace workspace(machine,
        [&](std::string_view kind, const std::string& target) { seen.push_back(std::string(kind) + " " + target); });
    EXPECT_EQ(workspace.homeDirectory(), "/Users/sim");
    EXPECT_EQ(workspace.applicationPath("com.apple.Notes"), "/Applications/Notes.app");
    EXPECT_TRUE(workspace.fileExists("/Applications/Notes.app"));
    workspace.openApplication("/Applications/Notes.app");
    workspace.openURL("x-apple.systempreferences:com.apple.BluetoothSettings");
    workspace.revealInFileViewer("/Users/sim/mappings.json");
    EXPECT_EQ(seen,
        (std::vector<std::string>{"app /Applications/Notes.app",
            "url x-apple.systempreferences:com.apple.BluetoothSettings", "reveal /Users/sim/mappings.json"}));
    EXPECT_EQ(machine.requests().size(), 3u);
}
