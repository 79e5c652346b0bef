/*
 * Tests that the simulated launcher and workspace record calls instead of acting on them. The
 * launcher logs each program run and shell command as a launch of a program with its arguments.
 * The workspace returns no application path for a bundle id until installApplication registers it,
 * which also makes that path exist for fileExists, and it logs opened applications, URLs and
 * reveals as tagged requests in call order.
 */
#include "platform/sim/SimProcessLauncher.h"
#include "platform/sim/SimWorkspace.h"

#include <gtest/gtest.h>

using namespace tovaro;

TEST(SimProcessLauncher, RecordsProgramsAndShellCommands)
{
    SimProcessLauncher launcher;
    launcher.run("/usr/bin/pmset", {"displaysleepnow"});
    // A shell command is recorded as a run of /bin/zsh with "-lc" followed by the whole command as
    // one argument.
    launcher.runShellCommand("open -a Notes");
    EXPECT_EQ(launcher.launches(),
        (std::vector<SimProcessLauncher::Launch>{
            {"/usr/bin/pmset", {"displaysleepnow"}},
            {"/bin/zsh", {"-lc", "open -a Notes"}},
        }));
}

TEST(SimWorkspace, FindsInstalledApplicationsAndRecordsOpenRequests)
{
    SimWorkspace workspace("/home/u");
    EXPECT_EQ(workspace.homeDirectory(), "/home/u");
    // Before installation the lookup yields nothing for the bundle id.
    EXPECT_FALSE(workspace.applicationPath("com.example.notes"));
    workspace.installApplication("com.example.notes", "/Applications/Notes.app");
    EXPECT_EQ(workspace.applicationPath("com.example.notes"), "/Applications/Notes.app");
    // Installing an application also makes its path exist; any path not installed stays missing.
    EXPECT_TRUE(workspace.fileExists("/Applications/Notes.app"));
    EXPECT_FALSE(workspace.fileExists("/Applications/Other.app"));
    workspace.openApplication("/Applications/Notes.app");
    EXPECT_EQ(workspace.requests(), (std::vector<SimWorkspace::Request>{{"app", "/Applications/Notes.app"}}));
}

TEST(SimWorkspace, RecordsURLsAndRevealsInOrderWithApplications)
{
    SimWorkspace workspace;
    workspace.openURL("x-apple.systempreferences:com.apple.BluetoothSettings");
    workspace.openApplication("/Applications/Notes.app");
    workspace.revealInFileViewer("/Users/sim/mappings.json");
    // Requests of different kinds share one list in call order, each tagged "url", "app" or
    // "reveal" with its target.
    EXPECT_EQ(workspace.requests(),
        (std::vector<SimWorkspace::Request>{{"url", "x-apple.systempreferences:com.apple.BluetoothSettings"},
            {"app", "/Applications/Notes.app"}, {"reveal", "/Users/sim/mappings.json"}}));
}
