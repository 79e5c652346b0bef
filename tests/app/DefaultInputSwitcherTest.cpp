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
    rig.queue.advance(3);
    EXPECT_TRUE(rig.inputs.switchDefaultInputToVirtualMic("手动开麦"));
    EXPECT_EQ(rig.defaultInput(), "Vendrel Remote Mic");
    EXPECT_EQ(rig.inputs.savedPriorInputUID(), rig.audio.device(rig.devices.builtInMicrophone)->uid);
    EXPECT_EQ(rig.inputs.lastSwitchedToVirtualMicAt(), 3.0);
    EXPECT_EQ(rig.vm.currentDefaultInputName.get(), "Vendrel Remote Mic");
    EXPECT_EQ(rig.vm.blackHoleDeviceName.get(), "Vendrel Remote Mic");
    Strings physical;
    for (const auto& d : rig.vm.physicalInputDevices.get()) physical.push_back(d.name);
    EXPECT_EQ(physical, (Strings{"MacBook Pro Microphone", "USB Microphone", "Aggregate Device"}));

    rig.inputs.restoreFallbackInputDevice("停麦恢复桌面麦");
    EXPECT_EQ(rig.defaultInput(), "MacBook Pro Microphone");
    EXPECT_FALSE(rig.inputs.didSwitchDefaultInputToVirtualMic());
    EXPECT_FALSE(rig.inputs.savedPriorInputUID());
    EXPECT_FALSE(rig.inputs.lastSwitchedToVirtualMicAt());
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
    rig.configure([](AppConfig& c) { c.fallbackInputDeviceName = "Studio Display Microphone"; });
    rig.audio.userSelectsDefaultInput(rig.devices.usbMicrophone);
    rig.inputs.switchDefaultInputToVirtualMic("手动开麦");
    rig.inputs.restoreFallbackInputDevice("停麦恢复桌面麦");
    EXPECT_EQ(rig.defaultInput(), "USB Microphone");

    // Neither the setting nor the saved microphone is there: "Wireless Mic Rx" comes first.
    rig.inputs.switchDefaultInputToVirtualMic("手动开麦");
    rig.audio.removeDevice(rig.devices.usbMicrophone);
    rig.audio.userSelectsDefaultInput(rig.devices.vendrelRemoteMic);
    rig.inputs.restoreFallbackInputDevice("停麦恢复桌面麦");
    EXPECT_EQ(rig.defaultInput(), "Wireless Mic Rx");
    EXPECT_EQ(rig.audio.defaultInputDevice(), wireless);
}

TEST(DefaultInputSwitcherTest, TheDesksHintsChooseTheLoopbackAndTheFallback)
{
    InputRig rig;
    rig.inputs.setDeviceHints(AudioDeviceHints{{"blackhole"}, {"usb"}});
    rig.audio.addDevice(SimAudioDevice::wirelessMicRx());
    EXPECT_TRUE(rig.inputs.switchDefaultInputToVirtualMic("手动开麦"));
    EXPECT_EQ(rig.defaultInput(), "BlackHole 2ch") << "the hints' loopback, not the first virtual microphone";
    rig.audio.removeDevice(rig.devices.builtInMicrophone);
    rig.inputs.restoreFallbackInputDevice("停麦恢复桌面麦");
    EXPECT_EQ(rig.defaultInput(), "USB Microphone") << "the hints' favourite, not Wireless Mic Rx";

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
    rig.inputs.applyLaunchRule();
    EXPECT_EQ(rig.defaultInput(), "MacBook Pro Microphone");
    EXPECT_EQ(rig.rows(), Strings{"MIC←|启动恢复桌面麦|Vendrel Remote Mic → MacBook Pro Microphone"});
    EXPECT_EQ(rig.vm.blackHoleDeviceName.get(), "Vendrel Remote Mic");
    EXPECT_TRUE(rig.vm.isVendrelDriverActive.get());
}

TEST(DefaultInputSwitcherTest, LaunchLeavesItWithAutomaticSwitchingOff)
{
    InputRig rig;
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
    EXPECT_EQ(rig.vm.blackHoleDeviceName.get(), "BlackHole 2ch");
    EXPECT_FALSE(rig.vm.isVendrelDriverActive.get());
    EXPECT_FALSE(rig.vm.isVendrelDriverInstalled.get());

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
    rig.inputs.scheduleRestore(0.9, "停麦恢复桌面麦", [&] { return idle; });
    rig.queue.advance(1);
    EXPECT_EQ(rig.defaultInput(), "Vendrel Remote Mic");
    idle = true;
    rig.inputs.scheduleRestore(0.9, "停麦恢复桌面麦", [&] { return idle; });
    rig.inputs.switchDefaultInputToVirtualMic("手动开麦"); // a new switch cancels it
    rig.queue.advance(1);
    EXPECT_EQ(rig.defaultInput(), "Vendrel Remote Mic");
    rig.inputs.scheduleRestore(0.9, "停麦恢复桌面麦", [&] { return idle; });
    rig.queue.advance(1);
    EXPECT_EQ(rig.defaultInput(), "MacBook Pro Microphone");
}
