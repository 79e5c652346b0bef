/*
 * Checks the transcribing wrappers, which pass each call through to an inner simulated port and
 * also report it to a callback. Each test builds the inner port, wraps it with a callback that
 * records what it sees, and makes calls. It then checks both the reported lines and the inner
 * port's own record, so every call must be reported and also carried out.
 */
#include "app/sim/TranscribingPorts.h"

#include "core/Clock.h"
#include "platform/sim/SimEventPoster.h"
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
    // The shell path given here is what runShellCommand starts, with -lc and the whole command as
    // one argument.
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
    // Queries are answered by the inner workspace and are not reported; only the three requests
    // below appear in seen.
    EXPECT_EQ(workspace.homeDirectory(), "/Users/sim");
    EXPECT_EQ(workspace.applicationPath("com.apple.Notes"), "/Applications/Notes.app");
    EXPECT_TRUE(workspace.fileExists("/Applications/Notes.app"));
    workspace.openApplication("/Applications/Notes.app");
    workspace.openURL("x-apple.systempreferences:com.apple.BluetoothSettings");
    workspace.revealInFileViewer("/Users/sim/mappings.json");
    EXPECT_EQ(seen,
        (std::vector<std::string>{"app /Applications/Notes.app",
            "url x-apple.systempreferences:com.apple.BluetoothSettings", "reveal /Users/sim/mappings.json"}));
    // Each reported request also reached the inner workspace.
    EXPECT_EQ(machine.requests().size(), 3u);
}

TEST(TranscribingPorts, PostedEventsAreReportedAfterTheInnerPosterHadThem)
{
    ManualClock clock(2);
    SimEventPoster machine(clock);
    std::vector<PostedEvent> seen;
    // This is read inside the callback, so it equals the total only if each event reached the
    // inner poster before it was reported.
    size_t innerCountAtReport = 0;
    TranscribingEventPoster poster(machine, [&](const PostedEvent& event) {
        seen.push_back(event);
        innerCountAtReport = machine.posted().size();
    });
    const std::vector<PostedEvent> events{KeyStroke{Key::q, true, {Key::leftMeta}}, TypedText{u"hé", {}},
        MediaKeyStroke{MediaKey::playPause, true}, PointerEvent{PointerEvent::Kind::move, {40, 50}, 0},
        ScrollEvent{-3}};
    // Visiting the variant posts each alternative through the overload for its own type.
    for (const PostedEvent& event : events) std::visit([&](const auto& e) { poster.post(e); }, event);
    EXPECT_EQ(seen, events);
    EXPECT_EQ(innerCountAtReport, events.size());
    // The cursor, access and readiness are the inner poster's.
    EXPECT_EQ(poster.cursorPosition(), (ScreenPoint{40, 50}));
    // Changing the inner poster's state changes what the wrapper returns. These queries add
    // nothing to seen, as the final check confirms.
    machine.setEffective(false);
    EXPECT_EQ(poster.access(), (EventAccess{true, false}));
    machine.setEventCreationFails(true);
    EXPECT_FALSE(poster.isReady());
    EXPECT_EQ(seen.size(), events.size());
}
