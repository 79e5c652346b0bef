#include "platform/linux/BluezRemotePermissions.h"

#include "platform/linux/LinuxRemote.h"

#include "platform/linux/support/BluezStandin.h"
#include "platform/linux/support/PrivateSystemBus.h"
#include "support/TempDir.h"
#include "support/WaitableManualQueue.h"

#include <gtest/gtest.h>

using namespace tovaro;
using State = Permissions::BluetoothState;

namespace {

// Builds the interfaces of one adapter object with only its Powered property set, for the object
// trees in the table below.
BluezInterfaces adapter(bool powered)
{
    BluezInterfaces interfaces;
    interfaces[bluez::adapterInterface]["Powered"] = powered;
    return interfaces;
}

} // namespace

TEST(BluezRemotePermissions, TheBluetoothStateIsWhatBlueZsSituationAmountsTo)
{
    // Each row pairs a reach and an object map with the state expected. Loading gives unknown,
    // denied gives unauthorized, and absent or no adapter gives unavailable. All adapters off
    // gives poweredOff, and any adapter on gives available, as the last row with one adapter off
    // and one on shows.
    struct Case {
        const char* name;
        BluezReach reach;
        BluezObjectMap objects;
        State expected;
    } cases[] = {
        {"the object list is on its way", BluezReach::loading, {}, State::unknown},
        {"the bus refused access to BlueZ", BluezReach::denied, {}, State::unauthorized},
        {"no bus or no BlueZ on it", BluezReach::absent, {}, State::unavailable},
        {"BlueZ without an adapter", BluezReach::loaded, {}, State::unavailable},
        {"the adapter is off", BluezReach::loaded, {{"/org/bluez/hci0", adapter(false)}}, State::poweredOff},
        {"one of two adapters is on", BluezReach::loaded,
            {{"/org/bluez/hci0", adapter(false)}, {"/org/bluez/hci1", adapter(true)}}, State::available},
    };
    for (const auto& c : cases) {
        BluezObjectTree tree;
        // A fresh tree for each row, so the adapters of one case never carry into the next.
        tree.reset(c.objects);
        EXPECT_EQ(bluezBluetoothState(c.reach, tree), c.expected) << c.name;
    }
}

// The state the permission page shows with `--remote bluez` comes from the BlueZ stand-in on a
// private system bus, through the ports the run puts in place.
TEST(BluezRemotePermissions, TheRemotesPortsTellTheBluetoothStateOfTheBusTheyWatch)
{
    test::WaitableManualQueue queue;
    // Runs the queue until the state leaves unknown, meaning the object list was loaded or
    // refused, then returns the state it settled on. If runUntil gives up, the expectation fails
    // but the current state is still returned.
    const auto settled = [&](LinuxRemotePorts& remote) {
        EXPECT_TRUE(queue.runUntil([&] { return remote.permissions->bluetoothState() != State::unknown; }));
        return remote.permissions->bluetoothState();
    };

    test::TempDir nowhere;
    // The bus address points at a path inside an empty temporary directory, so there is no bus to
    // reach, and that counts as unavailable.
    LinuxRemotePorts noBus
        = makeLinuxRemote(queue, {.busAddress = "unix:path=" + (nowhere / "none").string(), .nodes = {}});
    EXPECT_EQ(settled(noBus), State::unavailable);

    test::PrivateSystemBus bus;
    ASSERT_FALSE(bus.address().empty());
    {
        LinuxRemotePorts withoutBlueZ = makeLinuxRemote(queue, {.busAddress = bus.address(), .nodes = {}});
        EXPECT_EQ(settled(withoutBlueZ), State::unavailable);
    }

    test::BluezStandin standin(bus.address(), {});
    ASSERT_FALSE(standin.devicePath().empty());
    LinuxRemotePorts remote = makeLinuxRemote(queue, {.busAddress = bus.address(), .nodes = {}});
    EXPECT_EQ(settled(remote), State::available);
    ASSERT_EQ(standin.ask({{"cmd", "power"}, {"on", false}}), "ok");
    EXPECT_TRUE(queue.runUntil([&] { return remote.permissions->bluetoothState() == State::poweredOff; }));
    ASSERT_EQ(standin.ask({{"cmd", "power"}, {"on", true}}), "ok");
    EXPECT_TRUE(queue.runUntil([&] { return remote.permissions->bluetoothState() == State::available; }));

    test::PrivateSystemBus refusing(/*refuseBluez=*/true);
    ASSERT_FALSE(refusing.address().empty());
    test::BluezStandin refused(refusing.address(), {});
    ASSERT_FALSE(refused.devicePath().empty());
    LinuxRemotePorts denied = makeLinuxRemote(queue, {.busAddress = refusing.address(), .nodes = {}});
    EXPECT_EQ(settled(denied), State::unauthorized);
}

TEST(BluezRemotePermissions, AskingForTheRemoteGoesToTheDesktopsOfferAndNotToPosting)
{
    test::WaitableManualQueue queue;
    test::TempDir nowhere;
    LinuxRemotePorts remote
        = makeLinuxRemote(queue, {.busAddress = "unix:path=" + (nowhere / "none").string(), .nodes = {}});
    int offers = 0;
    // Counts calls of the desktop hook: requestEventPosting must leave it alone, and
    // requestRemoteAccess must call it exactly once.
    remote.permissions->requestAccess = [&] { ++offers; };
    remote.permissions->requestEventPosting();
    EXPECT_EQ(offers, 0);
    remote.permissions->requestRemoteAccess();
    EXPECT_EQ(offers, 1);
}
