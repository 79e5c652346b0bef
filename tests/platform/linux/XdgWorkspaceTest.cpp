#include "platform/linux/XdgWorkspace.h"

#include "actions/ActionDispatcher.h"
#include "core/Files.h"
#include "core/ManualMainQueue.h"
#include "platform/sim/SimEventPoster.h"
#include "platform/sim/SimProcessLauncher.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/PrivateBus.h"

using namespace tovaro;
using test::TempDir;
using testing::ElementsAre;
using Launch = SimProcessLauncher::Launch;

namespace {

// A home with XDG data folders (the user's and two system ones) and a folder of programs.
class Desktop {
public:
    // All four folders exist from the start, so a data folder is present even when a test writes
    // no entry into it.
    Desktop()
    {
        for (const char* folder :
            {"home/.local/share/applications", "usr/local/share/applications", "usr/share/applications", "bin"})
            std::filesystem::create_directories(root_ / folder);
    }

    XdgWorkspace::Settings settings() const
    {
        // The data folders run user first, then usr/local, then usr/share, and precedence follows
        // this order. The first program folder is never created, so finding a program means
        // passing over a missing folder to reach bin. The bus address names a socket that is never
        // created, so no bus answers unless a test replaces the address.
        XdgWorkspace::Settings s;
        s.home = root_ / "home";
        s.dataFolders = {root_ / "home/.local/share", root_ / "usr/local/share", root_ / "usr/share"};
        s.programFolders = {root_ / "nowhere", root_ / "bin"};
        s.xdgOpen = "/usr/bin/xdg-open";
        s.sessionBusAddress = "unix:path=" + (root_ / "no-bus").string();
        return s;
    }
    std::filesystem::path path(const std::string& relative) const { return root_ / relative; }

    // Every entry starts with the header and Type=Application before the given keys, so a
    // Type=Link passed in `keys` comes after that first Type line. Parent folders are created
    // first, for subfolders such as kde4.
    void entry(const std::string& relative, const std::string& keys)
    {
        std::filesystem::create_directories((root_ / relative).parent_path());
        files::writeAtomically(root_ / relative, "[Desktop Entry]\nType=Application\n" + keys);
    }
    // The script holds only a shebang; owner_all makes it executable, which is what program
    // look-up and TryExec depend on.
    void program(const std::string& name)
    {
        files::writeAtomically(root_ / "bin" / name, "#!/bin/sh\n");
        std::filesystem::permissions(root_ / "bin" / name, std::filesystem::perms::owner_all);
    }

private:
    TempDir root_;
};

// The launcher is declared before the workspace, so it is constructed before the workspace is
// given a reference to it.
struct Rig {
    explicit Rig(const Desktop& desktop)
        : workspace(desktop.settings(), launcher)
    {
    }
    SimProcessLauncher launcher;
    XdgWorkspace workspace;
};

} // namespace

TEST(XdgWorkspace, ApplicationsAreFoundByDesktopFileIdInTheDataFoldersUserFirst)
{
    Desktop desktop;
    desktop.program("editor");
    desktop.entry("usr/share/applications/org.example.Editor.desktop", "Exec=editor\n");
    desktop.entry("home/.local/share/applications/org.example.Editor.desktop", "Exec=editor --mine\n");
    desktop.entry("usr/share/applications/kde4/kate.desktop", "Exec=editor\n");
    desktop.entry("usr/local/share/applications/gone.desktop", "Exec=editor\nHidden=true\n");
    desktop.entry("usr/share/applications/gone.desktop", "Exec=editor\n");
    desktop.entry("usr/share/applications/missing.desktop", "Exec=missing\nTryExec=missing\n");
    desktop.entry("usr/share/applications/link.desktop", "Exec=editor\nType=Link\n");
    Rig rig(desktop);

    // Surrounding whitespace and a .desktop suffix still resolve. kde4/kate.desktop answers to the
    // id "kde4-kate" and not to "kate". "gone" is hidden by the Hidden=true copy in usr/local,
    // which comes before usr/share. "missing" fails its TryExec, "link" is declared Type=Link, and
    // the empty id and the ../ id match nothing.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"org.example.Editor", desktop.path("home/.local/share/applications/org.example.Editor.desktop").string()},
        {" org.example.Editor.desktop\n",
            desktop.path("home/.local/share/applications/org.example.Editor.desktop").string()},
        {"kde4-kate", desktop.path("usr/share/applications/kde4/kate.desktop").string()},
        {"kate", std::nullopt},
        {"gone", std::nullopt},
        {"missing", std::nullopt},
        {"link", std::nullopt},
        {"", std::nullopt},
        {"../applications/org.example.Editor", std::nullopt},
    };
    for (const auto& [id, path] : cases) EXPECT_EQ(rig.workspace.applicationPath(id), path) << id;
}

TEST(XdgWorkspace, TheApplicationsOfferedAreEachIdOnceByNameWithoutHiddenOrUndisplayedOnes)
{
    Desktop desktop;
    desktop.program("editor");
    desktop.entry("usr/share/applications/org.example.Editor.desktop", "Name=Editor\nExec=editor\nIcon=ed\n");
    desktop.entry("home/.local/share/applications/org.example.Editor.desktop", "Name=My Editor\nExec=editor\n");
    desktop.entry("usr/share/applications/kde4/kate.desktop", "Name=kate\nExec=editor\nIcon=/icons/kate.png\n");
    desktop.entry("usr/local/share/applications/gone.desktop", "Name=Gone\nExec=editor\nHidden=true\n");
    desktop.entry("usr/share/applications/gone.desktop", "Name=Gone too\nExec=editor\n");
    desktop.entry("usr/share/applications/helper.desktop", "Name=Helper\nExec=editor\nNoDisplay=true\n");
    desktop.entry("usr/share/applications/missing.desktop", "Name=Missing\nExec=missing\nTryExec=missing\n");
    desktop.entry("usr/share/applications/link.desktop", "Name=Link\nType=Link\n");
    desktop.entry("usr/share/applications/anonymous.desktop", "Exec=editor\n");
    Rig rig(desktop);

    // Left out of the list are gone (hidden by the earlier copy), helper (NoDisplay), missing
    // (TryExec) and link (not an application). The user's Editor replaces the system one, so its
    // name is "My Editor". Sorting ignores case, so "anonymous.desktop", which has no Name and is
    // listed by its id, comes before "kate", and "kate" comes before "My Editor".
    auto apps = rig.workspace.installedApplications();
    std::vector<std::string> ids;
    for (const auto& app : apps) ids.push_back(app.id);
    // By name, case ignored; an entry without a name goes by its id.
    EXPECT_THAT(ids, ElementsAre("anonymous.desktop", "kde4-kate.desktop", "org.example.Editor.desktop"));
    EXPECT_EQ(apps[1].name, "kate");
    EXPECT_EQ(apps[1].icon, "/icons/kate.png");
    EXPECT_EQ(apps[2].name, "My Editor");
    EXPECT_EQ(apps[2].path, desktop.path("home/.local/share/applications/org.example.Editor.desktop").string());
    // Each id offered opens through the same look-up as the openApp action.
    for (const auto& app : apps) EXPECT_EQ(rig.workspace.applicationPath(app.id), app.path) << app.id;
}

TEST(XdgWorkspace, OpeningAnEntryStartsItsExecProgramWithArgumentsAndNoShell)
{
    Desktop desktop;
    desktop.program("editor");
    // %U expands to nothing because no URLs are given, and %c expands to the entry's Name. The
    // quoted part stays one argument and reaches the launcher literally, so no shell ever runs it.
    desktop.entry("usr/share/applications/editor.desktop",
        "Name=Editor\nExec=editor --new-window %U \"$(touch CANARY); x\" --name=%c\n");
    desktop.entry("usr/share/applications/broken.desktop", "Exec=editor %z\n");
    desktop.entry("usr/share/applications/absent.desktop", "Exec=absent\n");
    Rig rig(desktop);

    // Only the editor entry launches. broken uses the unknown field code %z, and absent names a
    // program missing from every program folder, so neither is recorded.
    rig.workspace.openApplication(*rig.workspace.applicationPath("editor"));
    rig.workspace.openApplication(desktop.path("usr/share/applications/broken.desktop").string());
    rig.workspace.openApplication(desktop.path("usr/share/applications/absent.desktop").string());
    EXPECT_THAT(rig.launcher.launches(),
        ElementsAre(
            Launch{desktop.path("bin/editor").string(), {"--new-window", "$(touch CANARY); x", "--name=Editor"}}));
}

TEST(XdgWorkspace, OtherPathsRunWhenExecutableAndOpenWithTheDesktopsHandlerOtherwise)
{
    Desktop desktop;
    desktop.program("tool");
    files::writeAtomically(desktop.path("home/notes.txt"), "x");
    Rig rig(desktop);
    // An executable runs with no arguments. A folder and a plain file go to xdg-open, and so does
    // the URL, which is passed unchanged with its spaces and quotes.
    rig.workspace.openApplication(desktop.path("bin/tool").string());
    rig.workspace.openApplication(desktop.path("home").string());
    rig.workspace.openApplication(desktop.path("home/notes.txt").string());
    rig.workspace.openURL("https://example.com/a b?x=1&y='2'");
    EXPECT_THAT(rig.launcher.launches(),
        ElementsAre(Launch{desktop.path("bin/tool").string(), {}},
            Launch{"/usr/bin/xdg-open", {desktop.path("home").string()}},
            Launch{"/usr/bin/xdg-open", {desktop.path("home/notes.txt").string()}},
            Launch{"/usr/bin/xdg-open", {"https://example.com/a b?x=1&y='2'"}}));
    EXPECT_EQ(rig.workspace.homeDirectory(), desktop.path("home").string());
    EXPECT_TRUE(rig.workspace.fileExists(desktop.path("home/notes.txt").string()));
    EXPECT_FALSE(rig.workspace.fileExists(desktop.path("home/none").string()));
}

TEST(XdgWorkspace, TheOpenAppActionOpensADesktopEntryById)
{
    Desktop desktop;
    desktop.program("calculator");
    desktop.entry("usr/share/applications/org.example.Calculator.desktop", "Exec=calculator\n");
    Rig rig(desktop);
    ManualMainQueue queue;
    SimEventPoster poster(queue.clock());
    // openApp resolves its payload through the same id look-up. An unknown id makes trigger return
    // false and records no launch.
    ActionDispatcher dispatcher(poster, rig.launcher, rig.workspace, queue, DesktopFlavour::linuxDesktop);
    EXPECT_TRUE(dispatcher.trigger(MappedAction{.kind = ActionKind::openApp, .payload = "org.example.Calculator"}));
    EXPECT_FALSE(dispatcher.trigger(MappedAction{.kind = ActionKind::openApp, .payload = "org.example.None"}));
    EXPECT_THAT(rig.launcher.launches(), ElementsAre(Launch{desktop.path("bin/calculator").string(), {}}));
}

TEST(XdgWorkspace, RevealAsksTheFileManagerOnTheSessionBus)
{
    test::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    ChildProcess* fileManager = bus.startStandIn({"file-manager"});
    ASSERT_TRUE(fileManager);
    Desktop desktop;
    auto settings = desktop.settings();
    settings.sessionBusAddress = bus.address();
    SimProcessLauncher launcher;
    XdgWorkspace workspace(settings, launcher);

    // The expected URI percent-encodes the space, the UTF-8 bytes of ü, '#' and '%', and keeps the
    // slashes.
    workspace.revealInFileViewer("/home/ann/Music/a b/ü#1%.flac");
    const auto call = nlohmann::json::parse(test::readLine(fileManager->standardOutput().get()));
    EXPECT_EQ(call.at("method"), "ShowItems");
    EXPECT_EQ(call.at("uris"), nlohmann::json::array({"file:///home/ann/Music/a%20b/%C3%BC%231%25.flac"}));
    EXPECT_EQ(call.at("startupId"), "");
    // Launches are checked only after waitForReveals, so an xdg-open fallback started after the
    // bus call would still be seen.
    workspace.waitForReveals();
    EXPECT_TRUE(launcher.launches().empty());
}

TEST(XdgWorkspace, WithoutAFileManagerRevealOpensTheFolder)
{
    test::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    Desktop desktop;
    // The first address is a bus with no file manager on it, and the second is a socket that does
    // not exist. In both cases the fallback opens the file's parent folder with xdg-open.
    for (const std::string& address : {bus.address(), "unix:path=" + desktop.path("no-bus").string()}) {
        auto settings = desktop.settings();
        settings.sessionBusAddress = address;
        SimProcessLauncher launcher;
        XdgWorkspace workspace(settings, launcher);
        workspace.revealInFileViewer("/home/ann/Music/song.flac");
        workspace.waitForReveals();
        EXPECT_THAT(launcher.launches(), ElementsAre(Launch{"/usr/bin/xdg-open", {"/home/ann/Music"}})) << address;
    }
}

TEST(XdgWorkspace, TheSettingsComeFromTheXdgVariablesWithTheirDefaults)
{
    test::ScopedEnvironment environment;
    environment.set("HOME", "/home/ann");
    // With both XDG variables unset, the data folders are the defaults under HOME followed by
    // /usr/local/share and /usr/share. The relative PATH entry is dropped from the program
    // folders.
    environment.set("XDG_DATA_HOME", std::nullopt);
    environment.set("XDG_DATA_DIRS", std::nullopt);
    environment.set("PATH", "/usr/bin:relative:/bin");
    auto defaults = XdgWorkspace::settingsFromEnvironment();
    EXPECT_EQ(defaults.home, "/home/ann");
    EXPECT_THAT(defaults.dataFolders, ElementsAre("/home/ann/.local/share", "/usr/local/share", "/usr/share"));
    EXPECT_THAT(defaults.programFolders, ElementsAre("/usr/bin", "/bin"));

    environment.set("XDG_DATA_HOME", "/data/ann");
    // XDG_DATA_HOME takes the place of the home default. The relative entry in XDG_DATA_DIRS is
    // dropped and the order of the others is kept.
    environment.set("XDG_DATA_DIRS", "/opt/share:not/absolute:/usr/share");
    auto set = XdgWorkspace::settingsFromEnvironment();
    EXPECT_THAT(set.dataFolders, ElementsAre("/data/ann", "/opt/share", "/usr/share"));
}
