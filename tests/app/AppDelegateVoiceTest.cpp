/*
 * Runs the whole application on a simulated machine to check how the voice remote, the audio
 * bridge and the default audio input work together. Each test builds its own VoiceApp, starts it,
 * then acts through the view model, the remote or the delegate and advances the manual queue so
 * that pending timers fire. The assertions read three outputs: the default input name from the
 * simulated audio system, signal-log rows rendered as "code|event|summary", and the hex text of
 * each write made to the remote since start. Across the tests, opening a hands-free session writes
 * "0C 00" and closing it writes "0D 01".
 */
#include "app/AppDelegate.h"
#include "app/ConfigurationActions.h"
#include "app/VoiceCoordination.h"
#include "core/Files.h"
#include "core/Hex.h"
#include "platform/sim/SimATVVRemote.h"
#include "platform/sim/SimPrivilegedShell.h"

#include "support/AppHarness.h"
#include "support/PostedEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace tovaro;
using Strings = std::vector<std::string>;

namespace {

// The whole application on the simulated machine with the voice remote reachable over
// Bluetooth and the Mac's usual audio devices.
struct VoiceApp : test::AppHarness {
    // Keeps the device handles so that tests can select the virtual microphone by handle rather
    // than by name.
    VoiceApp() { devices = audio.addStandardDevices(); }

    AppDelegate& start()
    {
        // The remote is attached before launch, so the launch already finds it reachable.
        bluetooth.attach(voiceRemote);
        auto& app = launch();
        // Drains the work queued during launch, so each test begins from a settled state.
        queue.runPending();
        // Drops the writes made while connecting, so writes() holds only what the test itself
        // caused.
        voiceRemote.clearWrites();
        return app;
    }
    Strings writes() const
    {
        Strings out;
        // Each write is rendered as spaced uppercase hex bytes, for example "0C 00".
        for (const auto& w : voiceRemote.writes()) out.push_back(hex::format(w.value));
        return out;
    }
    Strings rows()
    {
        Strings out;
        // The log is stored newest first, so walking it in reverse gives rows oldest first and
        // rows().back() is the latest row.
        for (auto it = vm().logs->rbegin(); it != vm().logs->rend(); ++it) {
            out.push_back(it->code + "|" + it->event + "|" + it->actionSummary);
        }
        return out;
    }
    bool hasRow(const std::string& row)
    {
        auto all = rows();
        // Matches a whole row exactly, so a reason or summary that differs in any character fails
        // the check.
        return std::find(all.begin(), all.end(), row) != all.end();
    }

    // Shares the harness queue, so the remote's notifications run on the same manual clock that
    // the tests advance.
    SimATVVRemote voiceRemote{queue, "remote-1", "Remote G9N9N"};
    SimAudioSystem::StandardDevices devices;
};

} // namespace

// A default input left on the virtual microphone by an earlier run is put back to the desktop
// microphone during launch. The view model then shows both the restored input and the virtual
// device's name.
TEST(AppDelegateVoiceTest, LaunchPutsBackAVirtualMicLeftAsDefault)
{
    VoiceApp app;
    // Selecting the input before start stands for the state that a previous run left behind.
    app.audio.userSelectsDefaultInput(app.devices.vendrelRemoteMic);
    app.start();
    EXPECT_EQ(app.audio.defaultInputName(), "MacBook Pro Microphone");
    EXPECT_TRUE(app.hasRow("MIC←|启动恢复桌面麦|Vendrel Remote Mic → MacBook Pro Microphone"));
    EXPECT_EQ(app.vm().currentDefaultInputName.get(), "MacBook Pro Microphone");
    EXPECT_EQ(app.vm().blackHoleDeviceName.get(), "Vendrel Remote Mic");
}

// The voice key goes through the button routing: its default action (an fn tap) fires once the
// recorder can see the virtual microphone.
TEST(AppDelegateVoiceTest, PushToTalkSwitchesTheInputAndRoutesTheVoiceKey)
{
    VoiceApp app;
    auto& delegate = app.start();
    ASSERT_EQ(app.vm().atvvState.get(), ATVVConnectionState::ready);
    app.voiceRemote.pressVoiceKey();
    // At 0.02 s the input has already moved to the virtual microphone, but no event has been
    // posted yet.
    app.queue.advance(0.02);
    EXPECT_EQ(app.audio.defaultInputName(), "Vendrel Remote Mic");
    EXPECT_TRUE(app.poster.posted().empty());
    app.queue.advance(0.01);
    ASSERT_FALSE(app.poster.posted().empty());
    // By 0.03 s the fn tap has been posted, and its first event carries the time 0.025 s. The
    // action therefore waits until the recorder can see the virtual microphone.
    EXPECT_EQ(test::describe(app.poster.posted()).front().substr(0, 5), "0.025");
    EXPECT_TRUE(app.vm().isMicStreaming.get());
    app.queue.advance(1.5);
    app.voiceRemote.releaseVoiceKey();
    // One second after the release, the input is back, the bridge has stopped, and push-to-talk
    // has written nothing to the remote. The 1.5 s of streaming produced more than 500 audio
    // packets.
    app.queue.advance(1);
    EXPECT_EQ(app.audio.defaultInputName(), "MacBook Pro Microphone");
    EXPECT_FALSE(delegate.audioBridge().isRunning());
    EXPECT_TRUE(app.writes().empty());
    EXPECT_GT(app.vm().audioPacketCount.get(), 500);
}

TEST(AppDelegateVoiceTest, QuittingWithTheMicOpenClosesItAndRestoresTheInput)
{
    VoiceApp app;
    auto& delegate = app.start();
    app.vm().onToggleManualMic();
    app.queue.advance(2);
    ASSERT_TRUE(app.vm().isHandsFreeMicActive.get());
    delegate.applicationWillTerminate();
    // Terminating with the mic open writes the close after the open, restores the input and logs
    // the quit reason as the latest row.
    EXPECT_EQ(app.writes(), (Strings{"0C 00", "0D 01"}));
    EXPECT_EQ(app.audio.defaultInputName(), "MacBook Pro Microphone");
    EXPECT_EQ(app.rows().back(), "MIC←|退出恢复桌面麦|Vendrel Remote Mic → MacBook Pro Microphone");
    const auto rows = app.rows().size();
    // A second call adds no writes and no rows.
    delegate.applicationWillTerminate(); // the shutdown runs once
    EXPECT_EQ(app.writes(), (Strings{"0C 00", "0D 01"}));
    EXPECT_EQ(app.rows().size(), rows);
}

TEST(AppDelegateVoiceTest, QuittingDuringTheRestorePauseRestoresOnceWithTheQuitReason)
{
    VoiceApp app;
    auto& delegate = app.start();
    app.vm().onToggleManualMic();
    app.queue.advance(1);
    // Stopping at 1 s schedules the input restore for 0.9 s later. At 0.3 s into that pause the
    // input is still on the virtual microphone.
    app.vm().onToggleManualMic(); // the input returns 0.9 s after the stop
    app.queue.advance(0.3);
    ASSERT_EQ(app.audio.defaultInputName(), "Vendrel Remote Mic");
    delegate.applicationWillTerminate();
    // Terminating during the pause restores the input at once.
    EXPECT_EQ(app.audio.defaultInputName(), "MacBook Pro Microphone");
    app.queue.advance(2);
    EXPECT_TRUE(app.hasRow("MIC←|退出恢复桌面麦|Vendrel Remote Mic → MacBook Pro Microphone"));
    // After the pause would have ended, no second restore carrying the stop reason is logged.
    EXPECT_FALSE(app.hasRow("MIC←|停麦恢复桌面麦|Vendrel Remote Mic → MacBook Pro Microphone"));
    EXPECT_EQ(app.writes(), (Strings{"0C 00", "0D 01"})); // closed by the stop, not again
}

TEST(AppDelegateVoiceTest, LeavingReadyEndsTheSessionWithoutWritingToTheRemote)
{
    VoiceApp app;
    app.start();
    app.vm().onToggleManualMic();
    app.queue.advance(1);
    ASSERT_TRUE(app.vm().isHandsFreeMicActive.get());
    // Powering Bluetooth off takes the connection out of the ready state while a hands-free
    // session runs.
    app.bluetooth.setState(BleManagerState::poweredOff);
    app.queue.advance(0.1);
    EXPECT_EQ(app.vm().atvvState.get(), ATVVConnectionState::bluetoothOff);
    EXPECT_FALSE(app.vm().isHandsFreeMicActive.get());
    EXPECT_FALSE(app.vm().isMicStreaming.get());
    // Only the open write appears, so ending the session this way sends no close to the remote.
    EXPECT_EQ(app.writes(), Strings{"0C 00"});
    app.queue.advance(1);
    // The input comes back after the restore pause and is logged with the stop reason.
    EXPECT_EQ(app.audio.defaultInputName(), "MacBook Pro Microphone");
    EXPECT_TRUE(app.hasRow("MIC←|停麦恢复桌面麦|Vendrel Remote Mic → MacBook Pro Microphone"));
}

// Each way of replacing the configuration puts back a default input left on the virtual
// microphone while no session needs it, with its own reason.
TEST(AppDelegateVoiceTest, AReplacedConfigurationPutsBackTheVirtualMicWithItsReason)
{
    // Each case pairs the expected log reason with one way of replacing the configuration.
    struct Case {
        const char* reason;
        std::function<void(VoiceApp&)> replace;
    };
    const std::vector<Case> cases{
        {"切换回退桌面麦",
            [](VoiceApp& app) {
                app.vm().config.modify([](AppConfig& c) { c.longPressMs = 600; });
                // The edited configuration is reported to the view model, as a settings change
                // would be.
                app.vm().onConfigChanged(app.vm().config.get());
            }},
        {"恢复默认切回桌面麦", [](VoiceApp& app) { app.vm().onResetDefaults(); }},
        {"导入配置恢复桌面麦",
            [](VoiceApp& app) {
                const auto file = app.dir / "import.json";
                // The import reads a file holding the default configuration, which is written to
                // the test directory first.
                ASSERT_TRUE(files::writeAtomically(file, AppConfig::defaultConfig().encode()));
                ASSERT_TRUE(app.delegate->configurationActions()->importConfig(file));
            }},
    };
    for (const auto& c : cases) {
        // Labels any failure with the case's reason.
        SCOPED_TRACE(c.reason);
        VoiceApp app;
        app.start();
        // The input is selected after start, so the launch-time restore has already run and the
        // restore checked here must come from the replacement.
        app.audio.userSelectsDefaultInput(app.devices.vendrelRemoteMic);
        c.replace(app);
        EXPECT_EQ(app.audio.defaultInputName(), "MacBook Pro Microphone");
        EXPECT_TRUE(app.hasRow(std::string("MIC←|") + c.reason + "|Vendrel Remote Mic → MacBook Pro Microphone"));
    }
}

TEST(AppDelegateVoiceTest, AConfigurationChangeLeavesTheVirtualMicToARunningSession)
{
    VoiceApp app;
    app.start();
    auto edit = [&](int longPressMs) {
        app.vm().config.modify([&](AppConfig& c) { c.longPressMs = longPressMs; });
        app.vm().onConfigChanged(app.vm().config.get());
    };
    app.vm().onToggleManualMic();
    app.queue.advance(1);
    // While a session holds the virtual microphone, a configuration change leaves the input where
    // it is.
    edit(600);
    EXPECT_EQ(app.audio.defaultInputName(), "Vendrel Remote Mic");
    EXPECT_TRUE(app.vm().isHandsFreeMicActive.get());

    app.vm().onToggleManualMic(); // stopped: nothing holds the virtual microphone any more
    // This edit comes straight after the stop, before the 0.9 s pause ends, yet the input is
    // restored at once with the switch reason.
    edit(700);
    EXPECT_EQ(app.audio.defaultInputName(), "MacBook Pro Microphone");
    EXPECT_TRUE(app.hasRow("MIC←|切换回退桌面麦|Vendrel Remote Mic → MacBook Pro Microphone"));
}

TEST(AppDelegateVoiceTest, TurningTheBridgeOffEndsAHandsFreeSession)
{
    VoiceApp app;
    app.start();
    app.vm().onToggleManualMic();
    app.queue.advance(1);
    // Disabling the bridge ends the running session: the remote gets both the open and the close,
    // and the input is restored within a second.
    app.vm().config.modify([](AppConfig& c) { c.micBridgeEnabled = false; });
    app.vm().onConfigChanged(app.vm().config.get());
    app.queue.advance(1);
    EXPECT_FALSE(app.vm().isHandsFreeMicActive.get());
    EXPECT_EQ(app.writes(), (Strings{"0C 00", "0D 01"}));
    EXPECT_EQ(app.audio.defaultInputName(), "MacBook Pro Microphone");
}

TEST(AppDelegateVoiceTest, InstallingTheDriverStopsTheMicAndRefreshesTheAudioPage)
{
    VoiceApp app;
    SimPrivilegedShell& shell = app.shell;
    // The privileged shell and the bundle path must be set before start, so the app is built with
    // them.
    app.privilegedShell = &shell;
    app.bundlePath = (app.dir / "Tovaro.app").string();
    // Creates a driver bundle holding one executable file inside the app bundle's resources.
    std::filesystem::create_directories(
        app.dir / "Tovaro.app/Contents/Resources/VendrelVirtualMic.driver/Contents/MacOS");
    ASSERT_TRUE(files::writeAtomically(
        app.dir / "Tovaro.app/Contents/Resources/VendrelVirtualMic.driver/Contents/MacOS/VendrelVirtualMic", "x"));
    app.start();
    app.vm().onToggleManualMic();
    app.queue.advance(1);

    app.vm().onInstallVirtualMicDriver();
    // Starting the install ends the hands-free session at once and closes the remote.
    EXPECT_FALSE(app.vm().isHandsFreeMicActive.get());
    EXPECT_EQ(app.writes(), (Strings{"0C 00", "0D 01"}));
    EXPECT_TRUE(app.vm().isInstallingVirtualMic.get());
    // Exactly one privileged command is issued for the install.
    ASSERT_EQ(shell.commands().size(), 1u);
    app.vm().onUninstallVirtualMicDriver(); // ignored while the install runs
    EXPECT_EQ(shell.commands().size(), 1u);
    // The shell reports success; after 6 s the install flag clears and the installed row is
    // logged.
    shell.answer({true, ""});
    app.queue.advance(6);
    EXPECT_FALSE(app.vm().isInstallingVirtualMic.get());
    EXPECT_TRUE(app.hasRow("DRV+|已安装内置虚拟麦|Vendrel Remote Mic (正在重载 coreaudiod)"));
}

TEST(AppDelegateVoiceTest, AnFnShortcutButtonOpensHandsFree)
{
    VoiceApp app;
    auto& delegate = app.start();
    // Connects the remote's HID path, so sendUsage reaches the button router.
    app.attachRemote();
    // The default binding of the microphone-search key is not an fn action: bind one.
    ButtonBinding binding = app.vm().ensureBindingExists("0x0221");
    MappedAction fn;
    fn.kind = ActionKind::modifierTap;
    fn.modifier = "fn";
    binding.press = fn;
    // Removing the long press lets the press fire as soon as the key goes down.
    binding.longPress.reset();
    app.vm().updateBinding(binding);
    // Sending usage 0x0221 and then 0 makes one press and release.
    app.sendUsage(0x0221);
    app.sendUsage(0);
    app.queue.advance(0.1);
    // An fn action from an ordinary button opens a hands-free session on the host mic. The remote
    // gets only the open write, and the fn events are posted.
    EXPECT_TRUE(delegate.voiceCoordination()->mic().hostMicActive());
    EXPECT_EQ(app.writes(), Strings{"0C 00"});
    EXPECT_TRUE(app.hasRow("MIC|快捷键联动开麦|输出到 Vendrel Remote Mic"));
    EXPECT_FALSE(app.poster.posted().empty());
}
