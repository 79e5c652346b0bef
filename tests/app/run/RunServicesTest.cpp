// The services the switches choose, as the run builds its machine from them.
#include "app/run/RunServices.h"

#include "platform/linux/LinuxDesktop.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"
#include "support/WaitableManualQueue.h"

#include <gtest/gtest.h>

#include "platform/linux/support/BluezStandin.h"
#include "platform/linux/support/PrivateSystemBus.h"

using namespace tovaro;
using namespace tovaro::run;
using State = Permissions::BluetoothState;

namespace {

struct Desktop {
    Desktop()
        : desktop(queue, {.configFolder = home.path(), .remoteVendorID = 0x18D1, .remoteProductID = 0x9450})
        , context(queue, desktop, {})
    {
    }
    test::WaitableManualQueue queue;
    test::TempDir home;
    LinuxDesktop desktop;
    RunContext context;
};

// The Bluetooth state the application is given with `--remote bluez` on the system bus that
// DBUS_SYSTEM_BUS_ADDRESS names, once BlueZ's side has answered.
State bluetoothWithTheRealRemote(Desktop& desktop, const std::string& systemBus)
{
    test::ScopedEnvironment environment;
    environment.set("DBUS_SYSTEM_BUS_ADDRESS", systemBus);
    auto remote = chooseService(remoteChoices(), "--remote", "bluez").choice->make(desktop.context, "");
    Permissions& permissions = remote->ports().permissions;
    desktop.queue.runUntil([&] { return permissions.bluetoothState() != State::unknown; });
    return permissions.bluetoothState();
}

} // namespace

// With the real remote, Bluetooth is what BlueZ says, never the simulator's answer: no bus or no
// BlueZ is unavailable, a powered-off adapter is off, a bus that refuses is unauthorized.
TEST(RunServices, WithTheRealRemoteTheBluetoothStateComesFromBlueZ)
{
    Desktop desktop;
    test::TempDir nowhere;
    EXPECT_EQ(bluetoothWithTheRealRemote(desktop, "unix:path=" + (nowhere / "no-bus").string()), State::unavailable);

    test::PrivateSystemBus bus;
    ASSERT_FALSE(bus.address().empty());
    EXPECT_EQ(bluetoothWithTheRealRemote(desktop, bus.address()), State::unavailable);
    {
        test::BluezStandin standin(bus.address(), {});
        ASSERT_FALSE(standin.devicePath().empty());
        EXPECT_EQ(bluetoothWithTheRealRemote(desktop, bus.address()), State::available);
        ASSERT_EQ(standin.ask({{"cmd", "power"}, {"on", false}}), "ok");
        EXPECT_EQ(bluetoothWithTheRealRemote(desktop, bus.address()), State::poweredOff);
    }

    test::PrivateSystemBus refusing(/*refuseBluez=*/true);
    ASSERT_FALSE(refusing.address().empty());
    test::BluezStandin refused(refusing.address(), {});
    ASSERT_FALSE(refused.devicePath().empty());
    EXPECT_EQ(bluetoothWithTheRealRemote(desktop, refusing.address()), State::unauthorized);

    // Nothing of the run was simulated for it.
    EXPECT_FALSE(desktop.context.hasSimulated());
}

// A simulation is made only for a switch that asks for one, and then once for all of them.
TEST(RunServices, OnlyASwitchThatAsksForASimulationMakesOne)
{
    Desktop desktop;
    auto events = chooseService(eventsChoices(), "--events", "sim").choice->make(desktop.context, "");
    EventPoster& poster = events->ports().eventPoster;
    ASSERT_TRUE(desktop.context.hasSimulated());
    EXPECT_EQ(&poster, &desktop.context.simulated().poster);

    auto audio = chooseService(audioChoices(), "--audio", "sim").choice->make(desktop.context, "");
    EXPECT_EQ(&audio->ports().audioSystem, &desktop.context.simulated().audio);
    EXPECT_EQ(audio->ports().virtualMicInstallation.get(), nullptr);

    auto remote = chooseService(remoteChoices(), "--remote", "none").choice->make(desktop.context, "");
    EXPECT_EQ(&remote->ports().hidSystem, &desktop.context.simulated().hid);
    EXPECT_EQ(remote->ports().permissions.bluetoothState(), State::unknown);
}
