#include "platform/linux/LinuxRemote.h"

#include "input/HidRemoteMonitor.h"
#include "voice/ATVVVoiceMonitor.h"

#include "platform/linux/support/BluezStandin.h"
#include "platform/linux/support/PrivateSystemBus.h"
#include "support/WaitableManualQueue.h"

#include <gtest/gtest.h>

using namespace tovaro;

// What `--remote bluez` puts in place: the voice monitor and the battery both reach the remote
// on the bus they were given, and the HID system is the machine's hidraw (none here).
TEST(LinuxRemoteTest, ThePortsReachTheRemoteOnTheGivenBus)
{
    test::PrivateSystemBus bus;
    ASSERT_FALSE(bus.address().empty());
    test::BluezStandin standin(bus.address(), {}, 64);
    ASSERT_FALSE(standin.devicePath().empty());
    test::WaitableManualQueue queue;
    LinuxRemotePorts remote = makeLinuxRemote(queue, {.busAddress = bus.address(), .nodes = {}});
    ASSERT_TRUE(remote.hidSystem && remote.bluetooth && remote.powerSources && remote.powerStatusTool);

    ATVVVoiceMonitor voice(queue, *remote.bluetooth);
    voice.start();
    ASSERT_TRUE(queue.runUntil([&] { return voice.peripheralID() == standin.devicePath(); }));
    ASSERT_TRUE(queue.runUntil([&] { return !remote.powerSources->snapshot().empty(); }));
    EXPECT_EQ(remote.powerSources->snapshot().front()->at(kPowerSourceCurrentCapacityKey), PropertyValue(int64_t{64}));
    voice.stop();
}

TEST(LinuxRemoteTest, ThePowerToolIsAbsentOnLinux)
{
    UnavailablePowerStatusTool tool;
    int answers = 0;
    tool.queryAccessoryPower([&](std::optional<std::string> output) {
        ++answers;
        EXPECT_FALSE(output);
    });
    EXPECT_EQ(answers, 1);
}
