/*
 * Exercises the simulated Bluetooth LE stack. SimBluetooth makes centrals and holds the attached
 * SimBlePeripheral objects; a central's calls reach a peripheral, and results come back as
 * delegate callbacks posted on a ManualMainQueue. A RecordingBleDelegate turns each callback into
 * a line of text, and take() returns and clears those lines, so each test runs the queue and then
 * compares what was logged. The tests cover power state, retrieving attached peripherals by
 * service, connecting, discovery, subscription, writes, injected failures, disconnects, and how
 * cleared delegates, dropped centrals and a destroyed simulation stop further callbacks.
 */
#include "platform/sim/SimBluetooth.h"
#include "platform/sim/SimBleCentral.h"
#include "platform/sim/SimBlePeripheral.h"

#include "core/ManualMainQueue.h"
#include "platform/support/RecordingBleDelegate.h"

#include <gtest/gtest.h>

using namespace tovaro;
using Strings = std::vector<std::string>;

namespace {

// Full 128-bit UUIDs; the delegate's log shows only their first eight characters.
const std::string svc = "0000AAAA-0000-1000-8000-00805F9B34FB";
const std::string other = "0000BBBB-0000-1000-8000-00805F9B34FB";
const std::string tx = "0000AAA1-0000-1000-8000-00805F9B34FB";
const std::string rx = "0000AAA2-0000-1000-8000-00805F9B34FB";

// One service with a writable characteristic tx and a notifying characteristic rx.
std::vector<SimBlePeripheral::Service> layout()
{
    return {{svc, {{tx, bleProperty::write}, {rx, bleProperty::notify}}}};
}

class SimBluetoothTest : public ::testing::Test {
protected:
    // A central whose first state update was delivered.
    std::unique_ptr<BleCentral> readyCentral()
    {
        auto central = bluetooth.makeCentral(&delegate, {});
        // Delivers the initial state callback, and take() discards it so that tests start with an
        // empty log.
        queue.runPending();
        delegate.take();
        return central;
    }
    // A central connected to `peripheral`, with `delegate` as its peripheral delegate.
    std::unique_ptr<BleCentral> connectedCentral(SimBlePeripheral& peripheral)
    {
        auto central = readyCentral();
        // The central and its peripheral share one delegate, so both kinds of callback land in one
        // ordered log.
        central->setPeripheralDelegate(peripheral.identifier(), &delegate);
        central->connect(peripheral.identifier());
        queue.runPending();
        delegate.take();
        return central;
    }

    // Declared before bluetooth, whose initializer takes it; member order makes the queue exist
    // first.
    ManualMainQueue queue;
    SimBluetooth bluetooth{queue};
    test::RecordingBleDelegate delegate;
    // Not reachable until a test attaches it.
    SimBlePeripheral remote{"remote-1", "Chromecast Remote", layout()};
};

} // namespace

TEST_F(SimBluetoothTest, NewCentralReportsThePowerStateOnTheMainQueue)
{
    auto central = bluetooth.makeCentral(&delegate, {false});
    // The state stays unknown and no callback arrives until the queue runs.
    EXPECT_EQ(central->state(), BleManagerState::unknown);
    EXPECT_TRUE(delegate.events.empty());
    queue.runPending();
    EXPECT_EQ(delegate.take(), Strings{"state poweredOn"});
    EXPECT_EQ(central->state(), BleManagerState::poweredOn);
    // lastOptions keeps the options the latest central was made with.
    EXPECT_EQ(bluetooth.lastOptions()->showPowerAlert, false);
    EXPECT_EQ(bluetooth.centralsMade(), 1u);
}

TEST_F(SimBluetoothTest, RetrievesAttachedPeripheralsWithTheServiceInSystemOrder)
{
    SimBlePeripheral plain{"other", std::nullopt, {{other, {}}}};
    SimBlePeripheral second{"remote-2", std::nullopt, layout()};
    bluetooth.attach(remote);
    bluetooth.attach(plain);
    bluetooth.attach(second);
    auto central = bluetooth.makeCentral(&delegate, {});
    EXPECT_TRUE(central->retrieveConnectedPeripherals({svc}).empty()); // state not known yet
    queue.runPending();
    auto found = central->retrieveConnectedPeripherals({svc});
    ASSERT_EQ(found.size(), 2u);
    // Results follow attach order; a peripheral without the service is skipped, and a missing name
    // stays nullopt.
    EXPECT_EQ(found[0], (BlePeripheral{"remote-1", "Chromecast Remote"}));
    EXPECT_EQ(found[1], (BlePeripheral{"remote-2", std::nullopt}));
    EXPECT_EQ(central->retrieveConnectedPeripherals({other}).size(), 1u);

    bluetooth.detach(remote);
    // A detached peripheral drops out at once, while powering off empties the result only after
    // the new state reaches the central through the queue.
    EXPECT_EQ(central->retrieveConnectedPeripherals({svc}).size(), 1u);
    bluetooth.setState(BleManagerState::poweredOff);
    queue.runPending();
    EXPECT_TRUE(central->retrieveConnectedPeripherals({svc}).empty());
}

TEST_F(SimBluetoothTest, ConnectDiscoverSubscribeAndReceive)
{
    bluetooth.attach(remote);
    auto central = readyCentral();
    central->setPeripheralDelegate("remote-1", &delegate);
    central->connect("remote-1");
    // connect moves to connecting at once, and to connected only after the queue delivers.
    EXPECT_EQ(central->peripheralState("remote-1"), BlePeripheralState::connecting);
    queue.runPending();
    EXPECT_EQ(central->peripheralState("remote-1"), BlePeripheralState::connected);

    central->discoverServices("remote-1", {svc});
    queue.runPending();
    central->discoverCharacteristics("remote-1", svc, {tx, rx});
    queue.runPending();
    central->setNotifyValue("remote-1", svc, rx, true);
    remote.notify(rx, {0x01, 0x02}); // the subscription is seen at once
    queue.runPending();
    EXPECT_TRUE(remote.isSubscribed(rx));
    EXPECT_EQ(delegate.take(),
        (Strings{"connect remote-1", "services remote-1 0000AAAA",
            "characteristics remote-1 0000AAAA 0000AAA1/8 0000AAA2/16", "notifying remote-1 0000AAA2 on",
            "value remote-1 0000AAA2 [01 02]"}));

    remote.notifyFailure(rx, "bad");
    remote.notify(tx, {0x03}); // nobody subscribed to it
    queue.runPending();
    // A failed notification arrives as an empty value carrying the error; the tx notification
    // produces no event at all.
    EXPECT_EQ(delegate.take(), Strings{"value remote-1 0000AAA2 [] error: bad"});
}

TEST_F(SimBluetoothTest, InjectedFailuresReachTheCentral)
{
    bluetooth.attach(remote);
    // Each error field on the peripheral makes the matching step fail with that text.
    remote.connectError = "refused";
    auto central = readyCentral();
    central->connect("remote-1");
    queue.runPending();
    EXPECT_EQ(delegate.take(), Strings{"fail remote-1 error: refused"});
    // After a failed connect, the peripheral is back to disconnected.
    EXPECT_EQ(central->peripheralState("remote-1"), BlePeripheralState::disconnected);

    remote.connectError.reset();
    remote.serviceDiscoveryError = "no services";
    remote.characteristicDiscoveryError = "no characteristics";
    remote.notifyError[rx] = "denied";
    central->setPeripheralDelegate("remote-1", &delegate);
    central->connect("remote-1");
    queue.runPending();
    central->discoverServices("remote-1", {svc});
    central->discoverCharacteristics("remote-1", svc, {});
    central->setNotifyValue("remote-1", svc, rx, true);
    central->setNotifyValue("remote-1", svc, tx, true); // not a notifying characteristic
    queue.runPending();
    EXPECT_EQ(delegate.take(),
        (Strings{"connect remote-1", "services remote-1 error: no services",
            "characteristics remote-1 0000AAAA error: no characteristics",
            "notifying remote-1 0000AAA2 off error: denied",
            "notifying remote-1 0000AAA1 off error: The characteristic does not support notifications."}));

    remote.notifyError.clear();
    // A refused subscription reports notifying off with no error, and the peripheral does not
    // count rx as subscribed.
    remote.notifyRefused.insert(rx);
    remote.characteristicDiscoveryError.reset();
    central->setNotifyValue("remote-1", svc, rx, true);
    // Asking for characteristics of a service the peripheral lacks fails with its own error.
    central->discoverCharacteristics("remote-1", other, {});
    queue.runPending();
    EXPECT_EQ(delegate.take(),
        (Strings{"notifying remote-1 0000AAA2 off", "characteristics remote-1 0000BBBB error: No such service."}));
    EXPECT_FALSE(remote.isSubscribed(rx));
}

TEST_F(SimBluetoothTest, RecordsWritesOnlyOverAConnection)
{
    bluetooth.attach(remote);
    auto central = readyCentral();
    // Without a connection, writes are dropped rather than recorded.
    central->writeValue("remote-1", svc, tx, {0x0A}, BleWriteType::withResponse);
    EXPECT_TRUE(remote.writes().empty());

    central->connect("remote-1");
    queue.runPending();
    queue.advance(1.5);
    std::vector<BleBytes> observed;
    // onWrite runs inside writeValue: observed is checked without running the queue.
    remote.onWrite = [&](const SimBlePeripheral::Write& write) { observed.push_back(write.value); };
    central->writeValue("remote-1", svc, tx, {0x0C, 0x00}, BleWriteType::withoutResponse);
    EXPECT_EQ(observed, (std::vector<BleBytes>{{0x0C, 0x00}}));
    ASSERT_EQ(remote.writes().size(), 1u);
    EXPECT_EQ(remote.writes()[0].value, (BleBytes{0x0C, 0x00}));
    EXPECT_EQ(remote.writes()[0].type, BleWriteType::withoutResponse);
    // A write is stamped with the queue's virtual time.
    EXPECT_DOUBLE_EQ(remote.writes()[0].time, 1.5);
    EXPECT_EQ(remote.writes()[0].characteristicUUID, tx);
}

TEST_F(SimBluetoothTest, CancelDetachAndLostLinksReportDisconnects)
{
    bluetooth.attach(remote);
    auto central = connectedCentral(remote);
    // cancelConnection disconnects at once; the callback follows on the queue.
    central->cancelConnection("remote-1");
    EXPECT_EQ(central->peripheralState("remote-1"), BlePeripheralState::disconnected);
    queue.runPending();
    EXPECT_EQ(delegate.take(), Strings{"disconnect remote-1"});

    central->connect("remote-1");
    queue.runPending();
    central->setNotifyValue("remote-1", svc, rx, true);
    queue.runPending();
    delegate.take();
    remote.notify(rx, {0x01}); // queued, then the link is lost: the value never arrives
    // dropConnections reports the given error but keeps the peripheral attached, so it can be
    // connected again.
    bluetooth.dropConnections(remote, "timeout");
    queue.runPending();
    EXPECT_EQ(delegate.take(), Strings{"disconnect remote-1 error: timeout"});
    EXPECT_TRUE(bluetooth.isAttached(remote));

    central->connect("remote-1");
    queue.runPending();
    delegate.take();
    // Detaching also disconnects, with a generic error text.
    bluetooth.detach(remote);
    queue.runPending();
    EXPECT_EQ(delegate.take(), Strings{"disconnect remote-1 error: The peripheral disconnected."});
    central->connect("remote-1"); // not reachable: nothing happens
    queue.runPending();
    EXPECT_TRUE(delegate.events.empty());
}

TEST_F(SimBluetoothTest, PowerOffEndsLinksSilentlyAndReportsTheState)
{
    bluetooth.attach(remote);
    auto central = connectedCentral(remote);
    // Power-off disconnects at once, and only the state change is reported, with no disconnect
    // callback.
    bluetooth.setState(BleManagerState::poweredOff);
    EXPECT_EQ(central->peripheralState("remote-1"), BlePeripheralState::disconnected);
    queue.runPending();
    EXPECT_EQ(delegate.take(), Strings{"state poweredOff"});
    central->connect("remote-1");
    queue.runPending();
    EXPECT_TRUE(delegate.events.empty());
    // Back-to-back state changes are each reported, in order.
    bluetooth.setState(BleManagerState::unauthorized);
    bluetooth.setState(BleManagerState::poweredOn);
    queue.runPending();
    EXPECT_EQ(delegate.take(), (Strings{"state unauthorized", "state poweredOn"}));
}

TEST_F(SimBluetoothTest, ClearedDelegatesAndDroppedCentralsHearNothingMore)
{
    bluetooth.attach(remote);
    auto central = connectedCentral(remote);
    central->setNotifyValue("remote-1", svc, rx, true);
    queue.runPending();
    delegate.take();

    remote.notify(rx, {0x01});
    central->setPeripheralDelegate("remote-1", nullptr); // also drops what is on its way
    queue.runPending();
    EXPECT_TRUE(delegate.events.empty());

    central->cancelConnection("remote-1");
    // With the central delegate cleared, the disconnect callback is not delivered.
    central->setDelegate(nullptr);
    queue.runPending();
    EXPECT_TRUE(delegate.events.empty());

    central->setDelegate(&delegate);
    central->connect("remote-1");
    // Queued connection events are discarded too, and liveCentrals counts only centrals that still
    // exist.
    central.reset(); // dropping the central ends its links
    queue.runPending();
    EXPECT_TRUE(delegate.events.empty());
    EXPECT_FALSE(remote.isConnected());
    EXPECT_EQ(bluetooth.liveCentrals(), 0u);
}

TEST(SimBluetooth, EventsPostedBeforeTheSimulationWentAwayDoNothing)
{
    ManualMainQueue queue;
    test::RecordingBleDelegate delegate;
    std::unique_ptr<BleCentral> central;
    {
        SimBluetooth bluetooth(queue);
        SimBlePeripheral remote{"remote-1", std::nullopt, layout()};
        bluetooth.attach(remote);
        // The simulation and the peripheral are destroyed at the end of this block while the
        // central's state callback is still queued.
        central = bluetooth.makeCentral(&delegate, {});
    }
    queue.runPending();
    EXPECT_TRUE(delegate.events.empty());
    central->connect("remote-1"); // the central outlived its simulation: a no-op
    EXPECT_EQ(central->peripheralState("remote-1"), BlePeripheralState::disconnected);
}
