/*
 * Drives DefaultInputSwitcher (rig.inputs) against the simulated audio system and event queue in
 * MicRig, checking which device becomes the default input, what the view model rig.vm shows and
 * which log rows appear. switchDefaultInputToVirtualMic records the prior input's UID and the
 * switch time; restoreFallbackInputDevice picks a device to go back to and clears that state. The
 * tests pin down that choice across the saved device, the fallback setting, device hints and the
 * first real microphone, and also cover the launch and configuration rules, delayed restores gated
 * by an idle check, failed device changes, driver installation status and output monitors used as
 * the default input.
 */
#include "app/DefaultInputSwitcher.h"

#include "app/MicSessionTexts.h"
#include "core/Files.h"
#include "platform/sim/SimVirtualMicInstallation.h"

#include "support/MicRig.h"

#include <gtest/gtest.h>

using namespace tovaro;
using test::MicRig;
using Strings = std::vector<std::string>;

namespace {

// The switching alone: no remote needed.
struct InputRig : MicRig {
    InputRig()
        : MicRig(SimATVVRemote::Options{}, false)
    {
    }
};

} // namespace

TEST(DefaultInputSwitcherTest, SwitchesToTheVirtualMicAndBackWithRows)
{
    InputRig rig;
    // The queue clock now reads 3, which is the switch time checked below.
    rig.queue.advance(3);
    // Returns true because the default really changed; the built-in microphone that was default
    // becomes the saved prior input.
    EXPECT_TRUE(rig.inputs.switchDefaultInputToVirtualMic("手动开麦"));
    EXPECT_EQ(rig.defaultInput(), "Vendrel Remote Mic");
    EXPECT_EQ(rig.inputs.savedPriorInputUID(), rig.audio.device(rig.devices.builtInMicrophone)->uid);
    EXPECT_EQ(rig.inputs.lastSwitchedToVirtualMicAt(), 3.0);
    EXPECT_EQ(rig.vm.currentDefaultInputName.get(), "Vendrel Remote Mic");
    EXPECT_EQ(rig.vm.blackHoleDeviceName.get(), "Vendrel Remote Mic");
    Strings physical;
    for (const auto& d : rig.vm.physicalInputDevices.get()) physical.push_back(d.name);
    // The two loopback devices are left out of this list, the aggregate device is kept, and the
    // order is as shown.
    EXPECT_EQ(physical, (Strings{"MacBook Pro Microphone", "USB Microphone", "Aggregate Device"}));

    // One restore clears all three pieces of switch state: the flag, the saved UID and the switch
    // time.
    rig.inputs.restoreFallbackInputDevice("停麦恢复桌面麦");
    EXPECT_EQ(rig.defaultInput(), "MacBook Pro Microphone");
    EXPECT_FALSE(rig.inputs.didSwitchDefaultInputToVirtualMic());
    EXPECT_FALSE(rig.inputs.savedPriorInputUID());
    EXPECT_FALSE(rig.inputs.lastSwitchedToVirtualMicAt());
    // Each row reads code|reason|from → to, with MIC→ for a switch and MIC← for a restore.
    EXPECT_EQ(rig.rows(),
        (Strings{"MIC→|手动开麦|MacBook Pro Microphone → Vendrel Remote Mic",
            "MIC←|停麦恢复桌面麦|Vendrel Remote Mic → MacBook Pro Microphone"}));
    for (const auto& row : rig.vm.logs.get()) {
        EXPECT_EQ(row.channel, SignalChannel::system);
        EXPECT_EQ(row.rawHex, "");
        EXPECT_FALSE(row.isWarning);
    }
}

TEST(DefaultInputSwitcherTest, AlreadyOnTheVirtualMicNothingIsLoggedButTheRestoreStillRuns)
{
    InputRig rig;
    // The virtual mic is already the default, so the switch changes nothing and returns false,
    // saves no prior UID and logs no row, yet still marks the switch as done so the restore below
    // acts.
    rig.audio.userSelectsDefaultInput(rig.devices.vendrelRemoteMic);
    EXPECT_FALSE(rig.inputs.switchDefaultInputToVirtualMic("语音键切至虚拟麦"));
    EXPECT_TRUE(rig.inputs.didSwitchDefaultInputToVirtualMic());
    EXPECT_FALSE(rig.inputs.savedPriorInputUID());
    EXPECT_TRUE(rig.rows().empty());
    rig.inputs.restoreFallbackInputDevice("停麦恢复桌面麦");
    EXPECT_EQ(rig.defaultInput(), "MacBook Pro Microphone"); // the first real, non-virtual device
    EXPECT_EQ(rig.rows(), Strings{"MIC←|停麦恢复桌面麦|Vendrel Remote Mic → MacBook Pro Microphone"});
}

TEST(DefaultInputSwitcherTest, FromBlackHoleTheSavedMicrophoneStaysTheOneBeforeIt)
{
    InputRig rig;
    rig.audio.userSelectsDefaultInput(rig.devices.usbMicrophone);
    rig.inputs.switchDefaultInputToVirtualMic("手动开麦");
    // Switching again from the other loopback device returns true but keeps the USB UID saved
    // before it rather than saving BlackHole.
    rig.audio.userSelectsDefaultInput(rig.devices.blackHole2ch);
    EXPECT_TRUE(rig.inputs.switchDefaultInputToVirtualMic("手动开麦"));
    EXPECT_EQ(rig.inputs.savedPriorInputUID(), rig.audio.device(rig.devices.usbMicrophone)->uid);
    EXPECT_EQ(rig.rows().back(), "MIC→|手动开麦|BlackHole 2ch → Vendrel Remote Mic");
    rig.inputs.restoreFallbackInputDevice("停麦恢复桌面麦");
    EXPECT_EQ(rig.defaultInput(), "USB Microphone");
}

TEST(DefaultInputSwitcherTest, AnUnpluggedFallbackGivesWayToTheSavedMicrophone)
{
    InputRig rig;
    const auto wireless = rig.audio.addDevice(SimAudioDevice::wirelessMicRx());
    // The setting names a device that is not present, so the restore falls to the saved USB
    // microphone.
    rig.configure([](AppConfig& c) { c.fallbackInputDeviceName = "Studio Display Microphone"; });
    rig.audio.userSelectsDefaultInput(rig.devices.usbMicrophone);
    rig.inputs.switchDefaultInputToVirtualMic("手动开麦");
    rig.inputs.restoreFallbackInputDevice("停麦恢复桌面麦");
    EXPECT_EQ(rig.defaultInput(), "USB Microphone");

    // Neither the setting nor the saved microphone is there: "Wireless Mic Rx" comes first.
    rig.inputs.switchDefaultInputToVirtualMic("手动开麦");
    // Both the saved microphone and the set fallback are now gone.
    rig.audio.removeDevice(rig.devices.usbMicrophone);
    rig.audio.userSelectsDefaultInput(rig.devices.vendrelRemoteMic);
    rig.inputs.restoreFallbackInputDevice("停麦恢复桌面麦");
    EXPECT_EQ(rig.defaultInput(), "Wireless Mic Rx");
    // The id returned by addDevice is the one the audio system reports as default.
    EXPECT_EQ(rig.audio.defaultInputDevice(), wireless);
}

TEST(DefaultInputSwitcherTest, TheDesksHintsChooseTheLoopbackAndTheFallback)
{
    InputRig rig;
    // Lowercase hint words still pick "BlackHole 2ch" and "USB Microphone", so matching ignores
    // case here; the first list chooses the loopback device, the second the fallback.
    rig.inputs.setDeviceHints(AudioDeviceHints{{"blackhole"}, {"usb"}});
    rig.audio.addDevice(SimAudioDevice::wirelessMicRx());
    EXPECT_TRUE(rig.inputs.switchDefaultInputToVirtualMic("手动开麦"));
    EXPECT_EQ(rig.defaultInput(), "BlackHole 2ch") << "the hints' loopback, not the first virtual microphone";
    // The saved prior input was the built-in microphone, so removing it forces the hints to
    // choose.
    rig.audio.removeDevice(rig.devices.builtInMicrophone);
    rig.inputs.restoreFallbackInputDevice("停麦恢复桌面麦");
    EXPECT_EQ(rig.defaultInput(), "USB Microphone") << "the hints' favourite, not Wireless Mic Rx";

    // With these hints the loopback goes back to Vendrel Remote Mic and there is no favourite
    // fallback.
    rig.inputs.setDeviceHints(AudioDeviceHints::linuxDesktop());
    rig.inputs.switchDefaultInputToVirtualMic("手动开麦");
    EXPECT_EQ(rig.defaultInput(), "Vendrel Remote Mic");
    rig.audio.removeDevice(rig.devices.usbMicrophone);
    rig.inputs.restoreFallbackInputDevice("停麦恢复桌面麦");
    EXPECT_EQ(rig.defaultInput(), "Wireless Mic Rx") << "no favourites: the first real microphone";
    rig.inputs.refreshAudioInputState();
    EXPECT_EQ(rig.vm.blackHoleDeviceName.get(), "Vendrel Remote Mic");
}

TEST(DefaultInputSwitcherTest, AFailedSwitchIsAWarningAndAFailedRestoreIsTriedAgainLater)
{
    InputRig rig;
    // Every default input change now fails until this is set to false again.
    rig.audio.failDefaultInputChanges(true);
    EXPECT_FALSE(rig.inputs.switchDefaultInputToVirtualMic("手动开麦"));
    ASSERT_NE(rig.lastRow(), nullptr);
    EXPECT_EQ(rig.lastRow()->code, "MIC!");
    EXPECT_EQ(rig.lastRow()->event, "切换默认输入失败");
    EXPECT_EQ(rig.lastRow()->actionSummary, "无法切至 Vendrel Remote Mic");
    EXPECT_TRUE(rig.lastRow()->isWarning);
    EXPECT_EQ(rig.vm.currentDefaultInputName.get(), "MacBook Pro Microphone");
    EXPECT_FALSE(rig.inputs.didSwitchDefaultInputToVirtualMic());

    rig.audio.failDefaultInputChanges(false);
    rig.inputs.switchDefaultInputToVirtualMic("手动开麦");
    // A restore that fails leaves the switch flag set and the virtual mic as default, so the
    // restore at termination below can still complete it.
    rig.audio.failDefaultInputChanges(true);
    rig.inputs.restoreFallbackInputDevice("停麦恢复桌面麦");
    EXPECT_TRUE(rig.inputs.didSwitchDefaultInputToVirtualMic());
    EXPECT_EQ(rig.vm.currentDefaultInputName.get(), "Vendrel Remote Mic");
    rig.audio.failDefaultInputChanges(false);
    rig.inputs.restoreAtTermination();
    EXPECT_EQ(rig.defaultInput(), "MacBook Pro Microphone");
    EXPECT_EQ(rig.rows().back(), "MIC←|退出恢复桌面麦|Vendrel Remote Mic → MacBook Pro Microphone");
}

TEST(DefaultInputSwitcherTest, WithoutAnyLoopbackDeviceNothingChanges)
{
    InputRig rig;
    // With both loopback devices gone, the switch has no target: it returns false, clears the
    // loopback name and logs nothing.
    rig.audio.removeDevice(rig.devices.vendrelRemoteMic);
    rig.audio.removeDevice(rig.devices.blackHole2ch);
    EXPECT_FALSE(rig.inputs.switchDefaultInputToVirtualMic("手动开麦"));
    EXPECT_EQ(rig.vm.blackHoleDeviceName.get(), std::nullopt);
    EXPECT_EQ(rig.vm.currentDefaultInputName.get(), "MacBook Pro Microphone");
    EXPECT_TRUE(rig.rows().empty());
}

TEST(DefaultInputSwitcherTest, LaunchPutsBackAVirtualMicLeftAsDefault)
{
    InputRig rig;
    rig.audio.userSelectsDefaultInput(rig.devices.vendrelRemoteMic);
    // The launch rule puts back a virtual mic left as default and also refreshes the driver state
    // shown in the view model.
    rig.inputs.applyLaunchRule();
    EXPECT_EQ(rig.defaultInput(), "MacBook Pro Microphone");
    EXPECT_EQ(rig.rows(), Strings{"MIC←|启动恢复桌面麦|Vendrel Remote Mic → MacBook Pro Microphone"});
    EXPECT_EQ(rig.vm.blackHoleDeviceName.get(), "Vendrel Remote Mic");
    EXPECT_TRUE(rig.vm.isVendrelDriverActive.get());
}

TEST(DefaultInputSwitcherTest, LaunchLeavesItWithAutomaticSwitchingOff)
{
    InputRig rig;
    // With automatic switching off, the launch rule leaves the default and logs nothing.
    rig.configure([](AppConfig& c) { c.autoSwitchDefaultInput = false; });
    rig.audio.userSelectsDefaultInput(rig.devices.vendrelRemoteMic);
    rig.inputs.applyLaunchRule();
    EXPECT_EQ(rig.defaultInput(), "Vendrel Remote Mic");
    EXPECT_TRUE(rig.rows().empty());
}

TEST(DefaultInputSwitcherTest, ConfigurationChangesRestoreOnlyWhileTheMicIsIdle)
{
    InputRig rig;
    rig.audio.userSelectsDefaultInput(rig.devices.blackHole2ch);
    // With false the BlackHole default stays; with true it is put back to the built-in microphone.
    rig.inputs.applyConfigurationRule("切换回退桌面麦", false);
    EXPECT_EQ(rig.defaultInput(), "BlackHole 2ch");
    rig.inputs.applyConfigurationRule("导入配置恢复桌面麦", true);
    EXPECT_EQ(rig.defaultInput(), "MacBook Pro Microphone");
    EXPECT_EQ(rig.rows(), Strings{"MIC←|导入配置恢复桌面麦|BlackHole 2ch → MacBook Pro Microphone"});
}

TEST(DefaultInputSwitcherTest, OnlyBlackHoleInstalledIsUsedButTheDriverIsNotActive)
{
    InputRig rig;
    rig.audio.removeDevice(rig.devices.vendrelRemoteMic);
    rig.inputs.refreshAudioInputState();
    // BlackHole alone is still shown as the loopback device, but the driver counts as neither
    // active nor installed.
    EXPECT_EQ(rig.vm.blackHoleDeviceName.get(), "BlackHole 2ch");
    EXPECT_FALSE(rig.vm.isVendrelDriverActive.get());
    EXPECT_FALSE(rig.vm.isVendrelDriverInstalled.get());

    // Without an installation object, a VendrelVirtualMic.driver directory under the rig's folder
    // is enough to count as installed; it still is not active.
    std::filesystem::create_directories(rig.dir.path() / "VendrelVirtualMic.driver");
    rig.inputs.refreshAudioInputState();
    EXPECT_TRUE(rig.vm.isVendrelDriverInstalled.get());
    EXPECT_FALSE(rig.vm.isVendrelDriverActive.get());
    EXPECT_EQ(rig.vm.currentDefaultInputName.get(), "MacBook Pro Microphone");
}

TEST(DefaultInputSwitcherTest, AUserLevelInstallationSaysWhetherTheDriverIsInstalled)
{
    InputRig rig;
    SimVirtualMicInstallation installation(rig.queue);
    std::filesystem::create_directories(rig.dir.path() / "VendrelVirtualMic.driver"); // not asked any more
    // Once an installation object is set, only its answer decides "installed", so the directory
    // made above no longer counts.
    rig.inputs.setInstallation(&installation);
    rig.inputs.refreshAudioInputState();
    EXPECT_FALSE(rig.vm.isVendrelDriverInstalled.get());
    EXPECT_TRUE(rig.vm.isVendrelDriverActive.get()) << "made by the application, not installed";

    installation.setInstalled(true);
    rig.inputs.refreshAudioInputState();
    EXPECT_TRUE(rig.vm.isVendrelDriverInstalled.get());
}

TEST(DefaultInputSwitcherTest, AnOutputOnlyLoopbackDeviceIsStillShown)
{
    InputRig rig;
    rig.audio.removeDevice(rig.devices.vendrelRemoteMic);
    rig.audio.removeDevice(rig.devices.blackHole2ch);
    // A copy of the virtual mic with no input streams is still recognised as the loopback device
    // and as an active driver.
    SimAudioDevice outputOnly = SimAudioDevice::vendrelRemoteMic();
    outputOnly.inputStreams = 0;
    rig.audio.addDevice(outputOnly);
    rig.inputs.refreshAudioInputState();
    EXPECT_EQ(rig.vm.blackHoleDeviceName.get(), "Vendrel Remote Mic");
    EXPECT_TRUE(rig.vm.isVendrelDriverActive.get());
}

TEST(DefaultInputSwitcherTest, AScheduledRestoreAsksWhetherTheMicIsStillIdle)
{
    InputRig rig;
    rig.inputs.switchDefaultInputToVirtualMic("手动开麦");
    bool idle = false;
    // The predicate is asked when the delay ends; false leaves the virtual mic in place.
    rig.inputs.scheduleRestore(0.9, "停麦恢复桌面麦", [&] { return idle; });
    rig.queue.advance(1);
    EXPECT_EQ(rig.defaultInput(), "Vendrel Remote Mic");
    idle = true;
    rig.inputs.scheduleRestore(0.9, "停麦恢复桌面麦", [&] { return idle; });
    rig.inputs.switchDefaultInputToVirtualMic("手动开麦"); // a new switch cancels it
    rig.queue.advance(1);
    EXPECT_EQ(rig.defaultInput(), "Vendrel Remote Mic");
    // Now idle and not cancelled, so the restore runs within the one-second advance.
    rig.inputs.scheduleRestore(0.9, "停麦恢复桌面麦", [&] { return idle; });
    rig.queue.advance(1);
    EXPECT_EQ(rig.defaultInput(), "MacBook Pro Microphone");
}

// ---- A monitor of an output as the default input (a Linux desk records what plays)

namespace {

// The default input is the monitor of the speakers when the switch comes.
struct MonitorRig : InputRig {
    MonitorRig()
    {
        // The monitor of the built-in speakers becomes the default input before any test step
        // runs.
        monitor = audio.addDevice(SimAudioDevice::monitorOf(SimAudioDevice::builtInSpeakers()));
        audio.userSelectsDefaultInput(monitor);
    }
    // Kept so tests can select or remove the monitor later; noDevice only until the constructor
    // sets it.
    SimAudioSystem::DeviceId monitor = SimAudioSystem::noDevice;
};

constexpr const char* speakersMonitor = "Monitor of MacBook Pro Speakers";

} // namespace

TEST(DefaultInputSwitcherTest, AMonitorThatWasTheDefaultInputIsPutBackAndNamed)
{
    MonitorRig rig;
    rig.inputs.refreshAudioInputState();
    EXPECT_EQ(rig.vm.currentDefaultInputName.get(), speakersMonitor) << "not 未知";
    Strings physical;
    for (const auto& d : rig.vm.physicalInputDevices.get()) physical.push_back(d.name);
    // The monitor is not listed among the physical inputs.
    EXPECT_EQ(physical, (Strings{"MacBook Pro Microphone", "USB Microphone", "Aggregate Device"}))
        << "a monitor is no microphone to pick as the fallback";

    rig.queue.advance(2);
    EXPECT_TRUE(rig.inputs.switchDefaultInputToVirtualMic("语音键切至虚拟麦"));
    // The saved UID is the monitor's own, so the restore can put the monitor back.
    EXPECT_EQ(rig.inputs.savedPriorInputUID(), "BuiltInSpeakerDevice.monitor");
    rig.inputs.scheduleRestore(0.9, "停麦恢复桌面麦", [] { return true; });
    // After 0.89 seconds the restore has not run; 0.02 more passes 0.9, and it does.
    rig.queue.advance(0.89);
    EXPECT_EQ(rig.defaultInput(), "Vendrel Remote Mic");
    rig.queue.advance(0.02);
    EXPECT_EQ(rig.defaultInput(), speakersMonitor);
    EXPECT_EQ(rig.vm.currentDefaultInputName.get(), speakersMonitor);
    EXPECT_FALSE(rig.inputs.didSwitchDefaultInputToVirtualMic());
    EXPECT_EQ(rig.rows(),
        (Strings{"MIC→|语音键切至虚拟麦|Monitor of MacBook Pro Speakers → Vendrel Remote Mic",
            "MIC←|停麦恢复桌面麦|Vendrel Remote Mic → Monitor of MacBook Pro Speakers"}))
        << "the rows name it, not 原设备";
    // The diagnostic summary names the monitor as well.
    EXPECT_NE(rig.vm.diagnosticSummaryText().find(speakersMonitor), std::string::npos)
        << rig.vm.diagnosticSummaryText();

    // Picked by the user while the virtual microphone was on, it stands like any other choice.
    rig.inputs.switchDefaultInputToVirtualMic("手动开麦");
    // The user picks the monitor while the virtual mic is on; the restore keeps that choice and
    // only clears the switch flag.
    rig.audio.userSelectsDefaultInput(rig.monitor);
    rig.inputs.restoreFallbackInputDevice("停麦恢复桌面麦");
    EXPECT_EQ(rig.defaultInput(), speakersMonitor);
    EXPECT_FALSE(rig.inputs.didSwitchDefaultInputToVirtualMic());
}

TEST(DefaultInputSwitcherTest, AMonitorThatVanishedGivesWayToTheRulesFallbackNeverToAnotherMonitor)
{
    // Each case gives a fallback setting, whether the microphones are unplugged, and the device
    // the restore must land on.
    struct Case {
        std::string what;
        std::string fallbackSetting;
        bool unplugMicrophones;
        std::string expected;
    };
    for (const Case& c : std::vector<Case>{
             {"the setting", "USB Microphone", false, "USB Microphone"},
             {"no setting: the first real microphone", "", false, "MacBook Pro Microphone"},
             {"no microphone left: the first input that is no monitor", "", true, "Aggregate Device"},
         }) {
        SCOPED_TRACE(c.what);
        MonitorRig rig;
        rig.configure([&](AppConfig& config) { config.fallbackInputDeviceName = c.fallbackSetting; });
        // A hardware output's monitor, listed before the aggregate device could be guessed.
        SimAudioDevice hdmi = SimAudioDevice::builtInSpeakers();
        hdmi.name = "HDMI Output";
        hdmi.uid = "HDMIOutput";
        rig.audio.addDevice(SimAudioDevice::monitorOf(hdmi));
        if (c.unplugMicrophones) {
            rig.audio.removeDevice(rig.devices.builtInMicrophone);
            rig.audio.removeDevice(rig.devices.usbMicrophone);
        }
        rig.audio.userSelectsDefaultInput(rig.monitor);
        ASSERT_TRUE(rig.inputs.switchDefaultInputToVirtualMic("语音键切至虚拟麦"));
        // The saved prior input is now gone, so the restore must fall back according to the case.
        rig.audio.removeDevice(rig.monitor); // the speakers went away during the session
        rig.inputs.scheduleRestore(0.9, "停麦恢复桌面麦", [] { return true; });
        rig.queue.advance(1);
        EXPECT_EQ(rig.defaultInput(), c.expected);
        EXPECT_EQ(rig.vm.currentDefaultInputName.get(), c.expected);
        EXPECT_EQ(rig.rows().back(), "MIC←|停麦恢复桌面麦|Vendrel Remote Mic → " + c.expected);
        // The saved UID is cleared even though the restore could not use it.
        EXPECT_FALSE(rig.inputs.savedPriorInputUID());
    }
}
