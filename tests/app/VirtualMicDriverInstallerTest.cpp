/*
 * Tests VirtualMicDriverInstaller: the exact install and uninstall shell commands, single-quote
 * escaping of paths, where the driver package is looked for, and the request flow. InstallerRig
 * builds an app bundle containing a package in a temporary directory. It wires a ManualMainQueue
 * as the clock, a view model whose log rows and isInstallingVirtualMic flag are checked, and a
 * SimPrivilegedShell that records each command until the test calls answer. The installer's two
 * callbacks append to `events` with the queue time, which shows when the mic session stops and
 * when refreshes happen. The last tests attach a SimVirtualMicInstallation, and then no shell
 * command is issued.
 */
#include "app/VirtualMicDriverInstaller.h"

#include "core/ChildProcess.h"
#include "core/Files.h"
#include "core/ManualMainQueue.h"
#include "model/AppConfig.h"
#include "platform/UnavailablePrivilegedShell.h"
#include "platform/sim/SimLoginItem.h"
#include "platform/sim/SimPrivilegedShell.h"
#include "platform/sim/SimUserDefaults.h"
#include "platform/sim/SimVirtualMicInstallation.h"
#include "platform/sim/SimWallClock.h"
#include "ui/RemoteBarViewModel.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace tovaro;
using Strings = std::vector<std::string>;

namespace {

// Makes a driver package (its executable inside) at `path`.
void makePackage(const std::filesystem::path& path)
{
    // A folder counts as a package only when Contents/MacOS/VendrelVirtualMic exists; the package
    // search test shows that an empty folder is rejected. The file contents are arbitrary.
    std::filesystem::create_directories(path / "Contents/MacOS");
    ASSERT_TRUE(files::writeAtomically(path / "Contents/MacOS/VendrelVirtualMic", "plug-in"));
    ASSERT_TRUE(files::writeAtomically(path / "Contents/Info.plist", "<plist/>"));
}

// Runs the command through `/bin/sh -c` and reads its standard output until the pipe reaches end
// of file. Only then does it wait, so a child that fills the pipe cannot block. It returns "<not
// started>" if the spawn fails.
std::string shellOutput(const std::string& command)
{
    ChildProcess::Options options;
    options.standardOutput = ChildProcess::Output::pipe;
    auto child = ChildProcess::spawn("/bin/sh", {"-c", command}, options);
    if (!child) return "<not started>";
    std::string out;
    char buffer[256];
    ssize_t n;
    while ((n = ::read(child->standardOutput().get(), buffer, sizeof buffer)) > 0) out.append(buffer, n);
    child->wait();
    return out;
}

// Members are initialised in declaration order, so queue, dir, bundle, vm and shell all exist
// before `installer` takes them. The callbacks capture `this`, so a rig must stay where it was
// built.
struct InstallerRig {
    InstallerRig()
    {
        // This is the first place the package search looks: Contents/Resources inside the bundle.
        makePackage(bundle / "Contents/Resources/VendrelVirtualMic.driver");
        installer.stopMicBridgeSession = [this](bool sendClose) {
            events.push_back(std::string("stop mic ") + (sendClose ? "with close" : "without close"));
        };
        installer.refreshAudioInputState = [this] {
            // The queue time is printed with one decimal place, so 2.5 s becomes "refresh @2.5".
            // The test times fit easily in 16 characters.
            char at[16];
            std::snprintf(at, sizeof at, "%.1f", queue.now());
            events.push_back(std::string("refresh @") + at);
        };
    }

    // The tests list the expected rows in the order the events happened, so `logs` is read from
    // back to front.
    Strings rows() const
    {
        Strings out;
        for (auto it = vm.logs->rbegin(); it != vm.logs->rend(); ++it) {
            // Each row is code|event|summary, with "|warning" added for warning entries.
            out.push_back(it->code + "|" + it->event + "|" + it->actionSummary + (it->isWarning ? "|warning" : ""));
        }
        return out;
    }

    ManualMainQueue queue;
    test::TempDir dir;
    std::filesystem::path bundle = dir / "Tovaro.app";
    sim::SimUserDefaults defaults;
    sim::SimLoginItem loginItem;
    sim::SimWallClock wallClock{queue.clock(), WallTime{}};
    RemoteBarViewModel vm{AppConfig::defaultConfig(), defaults, loginItem, wallClock};
    SimPrivilegedShell shell{queue};
    // The fallback path under dir/Applications is never created here, so the package inside the
    // bundle is the one found.
    VirtualMicDriverInstaller installer{queue, &shell, vm, bundle, dir / "Applications/VendrelVirtualMic.driver"};
    Strings events;
};

// Both the install and the uninstall command end with this restart of the audio daemon.
const std::string kickstart = "launchctl kickstart -kp system/com.apple.audio.coreaudiod";

} // namespace

TEST(VirtualMicDriverInstallerTest, TheInstallCommandCopiesThePackageAndRestartsTheAudioDaemon)
{
    // The steps are chained with `&&`, so a failing step stops all later ones, including the
    // daemon restart. They are: create the HAL folder, remove any old copy, copy with ditto, give
    // ownership to root:wheel, chmod 755 the folders and executable, then chmod 644 the plist.
    // Sub-paths are appended after the closing quote of the quoted base path.
    EXPECT_EQ(VirtualMicDriverInstaller::installCommand(
                  "/Applications/Tovaro.app/Contents/Resources/VendrelVirtualMic.driver"),
        "mkdir -p /Library/Audio/Plug-Ins/HAL && rm -rf '/Library/Audio/Plug-Ins/HAL/VendrelVirtualMic.driver' && "
        "ditto "
        "'/Applications/Tovaro.app/Contents/Resources/VendrelVirtualMic.driver' "
        "'/Library/Audio/Plug-Ins/HAL/VendrelVirtualMic.driver' && chown -R root:wheel "
        "'/Library/Audio/Plug-Ins/HAL/VendrelVirtualMic.driver' && chmod 755 "
        "'/Library/Audio/Plug-Ins/HAL/VendrelVirtualMic.driver' "
        "'/Library/Audio/Plug-Ins/HAL/VendrelVirtualMic.driver'/Contents "
        "'/Library/Audio/Plug-Ins/HAL/VendrelVirtualMic.driver'/Contents/MacOS "
        "'/Library/Audio/Plug-Ins/HAL/VendrelVirtualMic.driver'/Contents/MacOS/VendrelVirtualMic && chmod 644 "
        "'/Library/Audio/Plug-Ins/HAL/VendrelVirtualMic.driver'/Contents/Info.plist && "
            + kickstart);
    EXPECT_EQ(VirtualMicDriverInstaller::uninstallCommand(),
        "rm -rf '/Library/Audio/Plug-Ins/HAL/VendrelVirtualMic.driver' && " + kickstart);
}

TEST(VirtualMicDriverInstallerTest, QuotedPathsReachTheShellAsTheyAre)
{
    for (const std::string path :
        {"/Users/bob/Bob's Mac/VendrelVirtualMic.driver", "'", "a''b", "with space/$HOME", "back\\slash \"quoted\""}) {
        // Round trip: the shell prints the quoted text back with printf '%s', and the result must
        // equal the original path.
        const std::string quoted = VirtualMicDriverInstaller::shellQuoted(path);
        EXPECT_EQ(shellOutput("printf '%s' " + quoted), path) << quoted;
    }
    // Each single quote becomes '\'' , which closes the quoting, adds an escaped quote and opens
    // the quoting again.
    EXPECT_EQ(VirtualMicDriverInstaller::shellQuoted("/x/Bob's/y"), R"('/x/Bob'\''s/y')");
}

TEST(VirtualMicDriverInstallerTest, APackageBehindAnApostropheIsStillCopied)
{
    InstallerRig rig;
    const auto package = rig.dir / "Bob's Mac/VendrelVirtualMic.driver";
    makePackage(package);
    // The real command targets a system folder. So the test checks that its ditto step uses the
    // same quoted source and target, then copies the same quoted source with cp -R into a scratch
    // folder whose name also has an apostrophe.
    std::string command = VirtualMicDriverInstaller::installCommand(package);
    // Run the copying part against a scratch target instead of the system folder.
    const auto target = rig.dir / "HAL's/VendrelVirtualMic.driver";
    std::filesystem::create_directories(target.parent_path());
    const std::string d = VirtualMicDriverInstaller::shellQuoted(VirtualMicDriverInstaller::installedPath);
    const std::string s = VirtualMicDriverInstaller::shellQuoted(package.string());
    ASSERT_NE(command.find(" && ditto " + s + " " + d + " && "), std::string::npos);
    shellOutput("cp -R " + s + " " + VirtualMicDriverInstaller::shellQuoted(target.string()));
    EXPECT_TRUE(std::filesystem::exists(target / "Contents/MacOS/VendrelVirtualMic"));
}

TEST(VirtualMicDriverInstallerTest, ASuccessfulInstallLogsAndRefreshesAtOnceAndFourTimesLater)
{
    InstallerRig rig;
    rig.installer.installVirtualMicDriver();
    EXPECT_TRUE(rig.vm.isInstallingVirtualMic.get());
    ASSERT_EQ(rig.shell.commands().size(), 1u);
    EXPECT_EQ(rig.shell.commands()[0],
        VirtualMicDriverInstaller::installCommand(rig.bundle / "Contents/Resources/VendrelVirtualMic.driver"));
    EXPECT_EQ(rig.events, Strings{"stop mic with close"});

    // Advancing before answering moves the answer to t = 2, so the delayed refreshes show up as
    // offsets from that time.
    rig.queue.advance(2);
    rig.shell.answer({true, ""}); // t = 2
    // Ten seconds covers the last delayed refresh, five seconds after the answer.
    rig.queue.advance(10);
    EXPECT_FALSE(rig.vm.isInstallingVirtualMic.get());
    EXPECT_EQ(rig.rows(), Strings{"DRV+|已安装内置虚拟麦|Vendrel Remote Mic (正在重载 coreaudiod)"});
    EXPECT_EQ(rig.events,
        (Strings{
            "stop mic with close", "refresh @2.0", "refresh @2.5", "refresh @3.5", "refresh @5.0", "refresh @7.0"}));
}

// An uninstall is answered at t = 0 and gets only three delayed refreshes, at 0.5, 1.5 and 3.0,
// where an install gets four.
TEST(VirtualMicDriverInstallerTest, ASuccessfulUninstallRefreshesThreeTimesLater)
{
    InstallerRig rig;
    rig.installer.uninstallVirtualMicDriver();
    EXPECT_EQ(rig.shell.commands(), Strings{VirtualMicDriverInstaller::uninstallCommand()});
    rig.shell.answer({true, ""});
    rig.queue.advance(10);
    EXPECT_EQ(rig.rows(), Strings{"DRV-|已卸载内置虚拟麦|VendrelVirtualMic.driver 已移除"});
    EXPECT_EQ(
        rig.events, (Strings{"stop mic with close", "refresh @0.0", "refresh @0.5", "refresh @1.5", "refresh @3.0"}));
}

// While a command is unanswered, further requests send no command and stop nothing; the single
// stop event shows this.
TEST(VirtualMicDriverInstallerTest, WhileOneRunsFurtherRequestsAreIgnored)
{
    InstallerRig rig;
    rig.installer.installVirtualMicDriver();
    rig.installer.uninstallVirtualMicDriver();
    rig.installer.installVirtualMicDriver();
    EXPECT_EQ(rig.shell.commands().size(), 1u);
    EXPECT_EQ(rig.events, Strings{"stop mic with close"});
    rig.shell.answer({true, ""});
    // runPending runs what is already due, which includes handling the answer, so the busy state
    // clears without waiting for the delayed refreshes.
    rig.queue.runPending();
    rig.installer.uninstallVirtualMicDriver(); // possible again once finished
    EXPECT_EQ(rig.shell.commands().size(), 2u);
}

// A cancelled password prompt adds no log row and one immediate refresh. Afterwards install, then
// a second cancel, then uninstall still gives three commands, so neither action stays blocked.
TEST(VirtualMicDriverInstallerTest, CancellingThePasswordPromptLeavesNoRowAndEnablesBothActions)
{
    for (bool install : {true, false}) {
        InstallerRig rig;
        if (install) {
            rig.installer.installVirtualMicDriver();
        } else {
            rig.installer.uninstallVirtualMicDriver();
        }
        rig.shell.answer({false, SimPrivilegedShell::cancelledMessage});
        rig.queue.advance(10);
        EXPECT_FALSE(rig.vm.isInstallingVirtualMic.get());
        EXPECT_TRUE(rig.rows().empty());
        EXPECT_EQ(rig.events, (Strings{"stop mic with close", "refresh @0.0"}));
        rig.installer.installVirtualMicDriver();
        rig.shell.answer({false, SimPrivilegedShell::cancelledMessage});
        rig.queue.runPending();
        rig.installer.uninstallVirtualMicDriver();
        EXPECT_EQ(rig.shell.commands().size(), 3u);
    }
}

// The runner's message becomes the warning summary. An empty message is replaced by a fixed text,
// as the second row shows.
TEST(VirtualMicDriverInstallerTest, FailuresAreWarningsWithTheRunnersMessage)
{
    InstallerRig rig;
    rig.installer.installVirtualMicDriver();
    rig.shell.answer({false, "ditto: No such file or directory"});
    rig.queue.runPending();
    rig.installer.installVirtualMicDriver();
    rig.shell.answer({false, ""});
    rig.queue.runPending();
    rig.installer.uninstallVirtualMicDriver();
    rig.shell.answer({false, "rm: Operation not permitted"});
    rig.queue.advance(10);
    EXPECT_EQ(rig.rows(),
        (Strings{"DRV!|安装虚拟麦失败|ditto: No such file or directory|warning",
            "DRV!|安装虚拟麦失败|授权未完成|warning", "DRV!|卸载虚拟麦失败|rm: Operation not permitted|warning"}));
    EXPECT_EQ(std::count(rig.events.begin(), rig.events.end(), "refresh @0.0"), 3);
    // Three failures each give one mic stop and one immediate refresh, 6 events in all, so no
    // delayed refresh was scheduled.
    EXPECT_EQ(rig.events.size(), 6u); // no delayed refreshes after failures
}

// With no package, the shell is never called and the mic session is left running; only a warning
// row is added.
TEST(VirtualMicDriverInstallerTest, AMissingPackageIsReportedAndNothingRuns)
{
    InstallerRig rig;
    std::filesystem::remove_all(rig.bundle);
    rig.installer.installVirtualMicDriver();
    EXPECT_TRUE(rig.shell.commands().empty());
    EXPECT_TRUE(rig.events.empty());
    EXPECT_FALSE(rig.vm.isInstallingVirtualMic.get());
    EXPECT_EQ(rig.rows(), Strings{"DRV!|缺少内置驱动包|未找到 VendrelVirtualMic.driver|warning"});
}

TEST(VirtualMicDriverInstallerTest, WithoutAnAdministratorShellTheInstallFailsClearly)
{
    InstallerRig rig;
    // A null shell, and the constructor without a fallback path. The failure is still delivered
    // through the queue, so runPending is needed before checking.
    VirtualMicDriverInstaller installer(rig.queue, nullptr, rig.vm, rig.bundle);
    installer.installVirtualMicDriver();
    rig.queue.runPending();
    EXPECT_FALSE(rig.vm.isInstallingVirtualMic.get());
    EXPECT_EQ(rig.rows(),
        Strings{"DRV!|安装虚拟麦失败|" + std::string(UnavailablePrivilegedShell::unavailableMessage) + "|warning"});
}

// The search order is bundle/Contents/Resources, then the given folder itself, then the fallback.
// Each package created here sits earlier in that order than the last one, so each check moves to
// the new path.
TEST(VirtualMicDriverInstallerTest, ThePackageIsFoundInTheBundleTheBuildTreeOrTheFallback)
{
    test::TempDir dir;
    ManualMainQueue queue;
    sim::SimUserDefaults defaults;
    sim::SimLoginItem loginItem;
    // This clock is built without the queue's clock, unlike the one in InstallerRig.
    sim::SimWallClock wallClock{WallTime{}};
    RemoteBarViewModel vm{AppConfig::defaultConfig(), defaults, loginItem, wallClock};
    const auto fallback = dir / "Applications/Tovaro.app/Contents/Resources/VendrelVirtualMic.driver";
    VirtualMicDriverInstaller installer(queue, nullptr, vm, dir / "build", fallback);

    EXPECT_EQ(installer.virtualMicDriverURL(), std::nullopt);
    std::filesystem::create_directories(fallback); // no executable inside: not a package
    EXPECT_EQ(installer.virtualMicDriverURL(), std::nullopt);
    makePackage(fallback);
    EXPECT_EQ(installer.virtualMicDriverURL(), fallback);
    makePackage(dir / "build/VendrelVirtualMic.driver");
    EXPECT_EQ(installer.virtualMicDriverURL(), dir / "build/VendrelVirtualMic.driver");
    makePackage(dir / "build/Contents/Resources/VendrelVirtualMic.driver");
    EXPECT_EQ(installer.virtualMicDriverURL(), dir / "build/Contents/Resources/VendrelVirtualMic.driver");
}

// The test is skipped when no built package exists. Passing binaryDir as the bundle lets the
// search find the package directly inside it.
TEST(VirtualMicDriverInstallerTest, TheBuildsOwnPackageIsFound)
{
    const auto built = test::binaryDir() / "VendrelVirtualMic.driver";
    if (!std::filesystem::exists(built / "Contents/MacOS/VendrelVirtualMic")) {
        GTEST_SKIP() << "the driver target has not been built";
    }
    InstallerRig rig;
    VirtualMicDriverInstaller installer(rig.queue, &rig.shell, rig.vm, test::binaryDir(), rig.dir / "none");
    EXPECT_EQ(installer.virtualMicDriverURL(), built);
}

// ---- Installation at user level (Linux)

TEST(VirtualMicDriverInstallerTest, AtUserLevelInstallAndUninstallGoToTheInstallationAndTheMicKeepsRunning)
{
    InstallerRig rig;
    SimVirtualMicInstallation installation(rig.queue);
    // With an installation attached, install and uninstall go to it instead of the administrator
    // shell.
    rig.installer.setInstallation(&installation);

    rig.installer.installVirtualMicDriver();
    EXPECT_TRUE(rig.vm.isInstallingVirtualMic.get());
    rig.installer.installVirtualMicDriver(); // ignored while one runs
    // The simulated installation completes through the queue, so the busy flag stays set until
    // runPending.
    rig.queue.runPending();
    EXPECT_FALSE(rig.vm.isInstallingVirtualMic.get());
    EXPECT_TRUE(installation.isInstalled());
    EXPECT_EQ(installation.calls(), Strings{"install"});
    EXPECT_TRUE(rig.shell.commands().empty()) << "no administrator shell";
    EXPECT_EQ(rig.events, Strings{"refresh @0.0"}) << "nothing is replaced: the mic session is not stopped";

    rig.installer.uninstallVirtualMicDriver();
    rig.queue.advance(10);
    EXPECT_FALSE(installation.isInstalled());
    EXPECT_EQ(installation.calls(), (Strings{"install", "uninstall"}));
    EXPECT_EQ(rig.events, (Strings{"refresh @0.0", "refresh @0.0"})) << "no delayed refreshes: no daemon restarts";
    EXPECT_EQ(rig.rows(),
        (Strings{"DRV+|已安装内置虚拟麦|Vendrel Remote Mic (声音服务器每次启动时创建)",
            "DRV-|已卸载内置虚拟麦|Vendrel Remote Mic 将随应用退出而移除"}));
}

// failWith makes install and uninstall both fail with the same message, and that message becomes
// each warning's summary.
TEST(VirtualMicDriverInstallerTest, AtUserLevelAFailureIsAWarningWithTheInstallationsMessage)
{
    InstallerRig rig;
    SimVirtualMicInstallation installation(rig.queue);
    rig.installer.setInstallation(&installation);
    installation.failWith("/home/u/.config/pulse/default.pa: Permission denied");
    rig.installer.installVirtualMicDriver();
    rig.queue.runPending();
    rig.installer.uninstallVirtualMicDriver();
    rig.queue.runPending();
    EXPECT_FALSE(rig.vm.isInstallingVirtualMic.get());
    EXPECT_EQ(rig.rows(),
        (Strings{"DRV!|安装虚拟麦失败|/home/u/.config/pulse/default.pa: Permission denied|warning",
            "DRV!|卸载虚拟麦失败|/home/u/.config/pulse/default.pa: Permission denied|warning"}));
}
