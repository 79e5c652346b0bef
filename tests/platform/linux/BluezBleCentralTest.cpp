/*
 * Tests the BlueZ backend of the BLE central port in two ways. Pure helpers are checked on
 * hand-built input: they map reach and object trees to manager state, characteristic flags to
 * property bits, and bus addresses to socket paths. The end-to-end tests run ATVVVoiceMonitor
 * against BluezStandin on a private D-Bus daemon. BluezVoiceTest builds the standin, a
 * BluezBluetooth wrapped in WatchedBluetooth, and the monitor, and records every callback in
 * vectors. Each test drives the standin through ask and play and pumps the WaitableManualQueue
 * with runUntil until the records match. The suite runs once with AcquireNotify sockets and once
 * with StartNotify value changes.
 */
#include "platform/linux/BluezBleCentral.h"

#include "core/Hex.h"
#include "voice/ATVVADPCMDecoder.h"
#include "voice/ATVVCommands.h"
#include "atvv/ATVVServiceUUIDs.h"
#include "voice/ATVVVoiceMonitor.h"

#include "app/cli/CliRunner.h"
#include "platform/linux/support/BluezStandin.h"
#include "platform/linux/support/PrivateSystemBus.h"
#include "platform/linux/support/SimulatedRemoteReplies.h"
#include "platform/support/RecordingBleDelegate.h"
#include "support/Correlation.h"
#include "support/SpeechFixture.h"
#include "support/WaitableManualQueue.h"

#include <gtest/gtest.h>

using namespace tovaro;

namespace {

// UUID strings of the voice service and its three characteristics, used both as discovery
// arguments and to filter retrieveConnectedPeripherals.
const std::string service(atvv::serviceUUID), tx(atvv::txCharUUID), rx(atvv::rxCharUUID), ctl(atvv::ctlCharUUID);

// The replies of the simulated v1.0 remote to the capabilities request and to the mic open that
// follows it.
std::map<std::string, std::vector<std::string>> remoteReplies()
{
    // These are the same capabilities the first test expects the monitor to report back, so the
    // standin's replies and that expectation agree.
    ATVVCapabilities v10{ATVVVersion::v10, 0x03, 0x03, 120};
    return test::simulatedRemoteReplies({ATVVCommands::capabilitiesRequest(), ATVVCommands::micOpen(v10)});
}

// Makes BlueZ centrals and remembers the last one, so a test can wait until it saw a change.
class WatchedBluetooth final : public BleCentralFactory {
public:
    explicit WatchedBluetooth(BluezBluetooth& inner)
        : inner_(inner)
    {
    }
    // Passes the call through unchanged and keeps a raw pointer to the newest central. The
    // returned unique_ptr owns it, so the pointer is only good while the monitor keeps that
    // central.
    std::unique_ptr<BleCentral> makeCentral(BleCentralDelegate* delegate, const Options& options) override
    {
        auto central = inner_.makeCentral(delegate, options);
        last = central.get();
        return central;
    }
    // Null until the first makeCentral. The reconnect test uses it to ask the monitor's own
    // central what is connected.
    BleCentral* last = nullptr;

private:
    BluezBluetooth& inner_;
};

// The voice monitor on the BlueZ backend, against the stand-in on a private bus, with every
// callback written down.
// The parameter: whether the stand-in offers AcquireNotify and the central uses it.
class BluezVoiceTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // Order matters: the bus comes first, then the standin on its address, checked to have
        // published a device, and only then the client.
        ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
        standin = std::make_unique<test::BluezStandin>(bus.address(), remoteReplies(), 87, GetParam());
        ASSERT_FALSE(standin->devicePath().empty()) << "the BlueZ stand-in did not start";
        // The same flag goes to both sides, so either the standin offers AcquireNotify and the
        // client uses it, or neither does.
        bluetooth = std::make_unique<BluezBluetooth>(queue, bus.address(), GetParam());
        watched = std::make_unique<WatchedBluetooth>(*bluetooth);
        monitor = std::make_unique<ATVVVoiceMonitor>(queue, *watched);
        monitor->onStateChanged = [this](ATVVConnectionState s) { states.push_back(s); };
        monitor->onCapabilities = [this](const ATVVCapabilities& c) { capabilities.push_back(c); };
        monitor->onVoicePressed = [this](const Bytes& b) { voice.push_back("pressed " + hex::format(b)); };
        monitor->onVoiceReleased = [this](const Bytes& b) { voice.push_back("released " + hex::format(b)); };
        // Taking audio.size() at the moment the stop arrives is what lets the StartNotify run
        // check that no audio came after the stop.
        monitor->onAudioStop = [this](uint8_t reason, const Bytes&) {
            stops.push_back(reason);
            audioAtStop = audio.size();
        };
        monitor->onAudioPacket = [this](const Bytes& b) { audio.push_back(b); };
    }
    // Resets the monitor first, then the client, then the standin, all before the queue and bus
    // members are destroyed.
    void TearDown() override
    {
        monitor.reset();
        bluetooth.reset();
        standin.reset();
    }

    using Bytes = std::vector<uint8_t>;

    // Pumps the queue until the monitor is ready and has reported at least count capabilities. A
    // count of 2 waits for a second setup after a reconnect or power cycle. It returns runUntil's
    // result, which callers assert.
    bool readyWithCapabilities(size_t count = 1)
    {
        return queue.runUntil(
            [&] { return monitor->state() == ATVVConnectionState::ready && capabilities.size() >= count; });
    }

    test::PrivateSystemBus bus;
    test::WaitableManualQueue queue;
    std::unique_ptr<test::BluezStandin> standin;
    std::unique_ptr<BluezBluetooth> bluetooth;
    std::unique_ptr<WatchedBluetooth> watched;
    std::unique_ptr<ATVVVoiceMonitor> monitor;

    std::vector<ATVVConnectionState> states;
    std::vector<ATVVCapabilities> capabilities;
    std::vector<std::string> voice;
    std::vector<uint8_t> stops;
    size_t audioAtStop = 0; // audio notifications seen when the last audio stop came
    std::vector<Bytes> audio;
};

} // namespace

// The reach decides first, and only loaded looks at the adapters. poweredOn needs at least one
// adapter whose Powered is true. No adapter, or a missing Powered property, counts as off, and
// absent means poweredOff as well.
TEST(BluezManagerStateTest, TheBusAndTheAdaptersDecideTheState)
{
    BluezObjectTree none;
    BluezObjectTree off;
    off.reset({{"/org/bluez/hci0", {{bluez::adapterInterface, {{"Powered", false}}}}}});
    // A copy of off plus a second, powered adapter: one powered adapter among unpowered ones is
    // enough for poweredOn.
    BluezObjectTree on = off;
    on.addInterfaces("/org/bluez/hci1", {{bluez::adapterInterface, {{"Powered", true}}}});
    BluezObjectTree unknownPower;
    unknownPower.reset({{"/org/bluez/hci0", {{bluez::adapterInterface, {}}}}});

    struct Row {
        BluezReach reach;
        const BluezObjectTree* tree;
        BleManagerState expected;
    } rows[] = {
        {BluezReach::loading, &on, BleManagerState::unknown},
        {BluezReach::denied, &on, BleManagerState::unauthorized},
        {BluezReach::absent, &on, BleManagerState::poweredOff},
        {BluezReach::loaded, &none, BleManagerState::poweredOff},
        {BluezReach::loaded, &off, BleManagerState::poweredOff},
        {BluezReach::loaded, &unknownPower, BleManagerState::poweredOff},
        {BluezReach::loaded, &on, BleManagerState::poweredOn},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(bluezManagerState(row.reach, *row.tree), row.expected) << int(row.reach);
    }
}

// Only flags with a matching property bit count, so encrypt-read adds nothing and an empty list
// gives 0.
TEST(BluezManagerStateTest, CharacteristicFlagsBecomePropertyBits)
{
    EXPECT_EQ(
        bleProperties({"write", "write-without-response"}), bleProperty::write | bleProperty::writeWithoutResponse);
    EXPECT_EQ(bleProperties({"notify"}), bleProperty::notify);
    EXPECT_EQ(bleProperties({"read", "indicate", "encrypt-read"}), bleProperty::read | bleProperty::indicate);
    EXPECT_EQ(bleProperties({}), 0u);
}

TEST(BluezBusTest, TheSocketOfABusAddress)
{
    using namespace std::string_literals;
    struct Row {
        std::string address;
        std::optional<std::string> socket;
    } rows[] = {
        {"unix:path=/run/dbus/system_bus_socket", "/run/dbus/system_bus_socket"},
        {"unix:path=/tmp/a%2Cb,guid=0123", "/tmp/a,b"},
        {"unix:guid=1,path=/tmp/bus;tcp:host=localhost,port=1", "/tmp/bus"},
        {"unix:abstract=/tmp/dbus-xyz", "\0/tmp/dbus-xyz"s},
        {"tcp:host=localhost,port=1;unix:path=/tmp/bus", std::nullopt},
        {"unix:tmpdir=/tmp", std::nullopt},
        {"unix:path=", std::nullopt},
        {"unix:path=/tmp/%zz", std::nullopt},
        {"unix:path=/tmp/%2", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& row : rows) EXPECT_EQ(BluezBus::unixSocketOf(row.address), row.socket) << row.address;
}

TEST(BluezObjectTreeTest, SignalsKeepTheMirrorCurrent)
{
    BluezObjectTree tree;
    tree.reset({{"/d", {{bluez::deviceInterface, {{"Connected", true}, {"Name", std::string("R")}}}}}});
    // One call both sets the changed values and drops the invalidated names, so Name reads as
    // absent afterwards.
    tree.changeProperties("/d", bluez::deviceInterface, {{"Connected", false}}, {"Name"});
    EXPECT_EQ(tree.boolean("/d", bluez::deviceInterface, "Connected"), false);
    EXPECT_FALSE(tree.text("/d", bluez::deviceInterface, "Name"));
    // A change of an interface the mirror does not hold is not made up into one.
    tree.changeProperties("/d", bluez::batteryInterface, {{"Percentage", int64_t(5)}}, {});
    EXPECT_FALSE(tree.has("/d", bluez::batteryInterface));
    // childrenOf finds objects whose named property holds the parent path, here a service whose
    // Device is /d.
    tree.addInterfaces("/d/s", {{bluez::gattServiceInterface, {{"Device", std::string("/d")}}}});
    EXPECT_EQ(tree.childrenOf("/d", bluez::gattServiceInterface, "Device"), std::vector<std::string>{"/d/s"});
    // Removing the device interface from /d leaves the service at /d/s, so children are not
    // removed along with their parent.
    tree.removeInterfaces("/d", {bluez::deviceInterface});
    EXPECT_FALSE(tree.has("/d", bluez::deviceInterface));
    EXPECT_TRUE(tree.has("/d/s", bluez::gattServiceInterface));
}

TEST_P(BluezVoiceTest, ConnectsToTheRemoteAndLearnsItsCapabilities)
{
    monitor->start();
    ASSERT_TRUE(readyWithCapabilities());
    EXPECT_EQ(monitor->peripheralID(), standin->devicePath());
    EXPECT_EQ(capabilities.front(), (ATVVCapabilities{ATVVVersion::v10, 0x03, 0x03, 120}));
    EXPECT_EQ(states, (std::vector{ATVVConnectionState::searching, ATVVConnectionState::ready}));
    // Setup reaches the standin as exactly one write.
    EXPECT_EQ(standin->writes(), std::vector<std::string>{"0A 01 00 00 03 03"});
    // Notifications come through the socket where it is offered, else through Value changes.
    const std::string method = GetParam() ? "AcquireNotify" : "StartNotify";
    // Both notifying characteristics are subscribed, in this order, by the same method.
    EXPECT_EQ(standin->sessions(), (std::vector<std::string>{method + " char0043", method + " char0046"}));

    // The mic open is written with the write type the characteristic offers, and answered.
    monitor->sendMicOpen();
    // A non-zero stream ID is how the test knows the remote answered the mic open.
    ASSERT_TRUE(queue.runUntil([&] { return monitor->lastStreamID() != 0; }));
    EXPECT_EQ(standin->writes().back(), "0C 00");
}

TEST_P(BluezVoiceTest, APushToTalkUtteranceArrivesAsTheSpokenAudio)
{
    monitor->start();
    ASSERT_TRUE(readyWithCapabilities());
    // Playing only after the standin reports notifying means every played notification has a
    // subscriber.
    ASSERT_EQ(standin->ask({{"cmd", "wait-notifying"}}), "notifying");

    const double from = 0.2, seconds = 2.0;
    const auto speechFile = test::sourceDir() / "tests/voice/fixtures/speech16k.wav";
    // The CLI turns two seconds of the speech file, starting at 0.2 s, into timed lines on stream
    // 7, which the standin replays as notifications.
    auto lines = test::runTovaro(
        {"voice-lines", speechFile.string(), "0", "--from", "0.2", "--seconds", "2", "--stream", "7"});
    ASSERT_EQ(lines.status, 0) << lines.err;
    // 2.0 * 16000 / 40 gives 800 audio notifications. play counts every line it sent, so the two
    // beyond the audio are the press and the release recorded in voice.
    const size_t notifications = size_t(seconds * 16000 / 40);
    ASSERT_EQ(standin->play(lines.out), "played " + std::to_string(notifications + 2));
    ASSERT_TRUE(queue.runUntil([&] { return !stops.empty() && audio.size() == notifications; }));
    // With sockets, control and audio are read separately, so the order of audio against the stop
    // is checked only for Value signals.
    if (!GetParam()) {
        // Value signals keep the remote's order: all the audio came before the audio stop.
        EXPECT_EQ(audioAtStop, notifications);
    }

    EXPECT_EQ(voice, (std::vector<std::string>{"pressed 04 01 02 07", "released 00 02"}));
    EXPECT_EQ(monitor->lastStreamID(), 7);
    ASSERT_EQ(audio.size(), notifications);

    // The packets are decoded in arrival order into one sample list. That list is compared sample
    // for sample, at lag 0, with the matching slice of the source and must correlate above 0.9.
    ATVVADPCMDecoder decoder;
    std::vector<double> decoded;
    for (const auto& packet : audio) {
        for (float s : decoder.decode(packet, ATVVVersion::v10, 120, 1.0f).samples) decoded.push_back(s);
    }
    const auto speech = test::speech16k();
    // Samples 3200 to 35200 of the 16 kHz fixture, that is 0.2 s to 2.2 s, the span the CLI was
    // told to encode.
    const std::vector<double> source(
        speech.begin() + size_t(from * 16000), speech.begin() + size_t((from + seconds) * 16000));
    const double correlation = test::correlationAt(source, decoded, 0);
    EXPECT_GT(correlation, 0.9);
    RecordProperty("correlation", std::to_string(correlation));
}

TEST_P(BluezVoiceTest, ALinkLostMidStreamReleasesTheVoiceKeyAndTheMonitorReconnects)
{
    monitor->start();
    ASSERT_TRUE(readyWithCapabilities());
    ASSERT_EQ(standin->ask({{"cmd", "wait-notifying"}}), "notifying");
    // One voice start on control and one 20-byte audio notification, so play reports 2.
    ASSERT_EQ(standin->play(R"({"t":0,"atvvCtl":"04 01 02 09"})"
                            "\n"
                            R"({"t":0.0025,"atvvAudio":"00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF 00 11 22 33"})"
                            "\n"),
        "played 2");
    // With acquired sockets the control and the audio characteristic are read by two threads, so
    // the start may be delivered just after the first audio.
    ASSERT_TRUE(queue.runUntil([&] { return audio.size() == 1 && !voice.empty(); }));
    ASSERT_EQ(voice, std::vector<std::string>{"pressed 04 01 02 09"});

    ASSERT_EQ(standin->ask({{"cmd", "disconnect"}}), "ok");
    ASSERT_TRUE(queue.runUntil([&] { return voice.size() == 2; }));
    EXPECT_EQ(voice.back(), "released "); // lost connection: empty bytes
    // After the link drops, the monitor searches again and forgets the capabilities, stream ID and
    // peripheral.
    EXPECT_EQ(monitor->state(), ATVVConnectionState::searching);
    EXPECT_FALSE(monitor->capabilities());
    EXPECT_EQ(monitor->lastStreamID(), 0);
    EXPECT_FALSE(monitor->peripheralID());

    // The remote comes back; the monitor's retry finds it and sets the voice service up again.
    ASSERT_EQ(standin->ask({{"cmd", "reconnect"}}), "ok");
    // Waiting until the monitor's own central sees the remote connected again ensures the single
    // retry below finds it.
    ASSERT_TRUE(queue.runUntil([&] { return watched->last->retrieveConnectedPeripherals({service}).size() == 1; }));
    // The queue's clock moves only when the test advances it, so the retry runs only here.
    queue.advance(ATVVVoiceMonitor::retryInterval);
    ASSERT_TRUE(readyWithCapabilities(2));
    // The second setup repeats the same single write as the first.
    EXPECT_EQ(standin->writes(), (std::vector<std::string>{"0A 01 00 00 03 03", "0A 01 00 00 03 03"}));
    EXPECT_EQ(states.back(), ATVVConnectionState::ready);
}

TEST_P(BluezVoiceTest, AnAdapterPoweredOffIsBluetoothOffUntilItComesBack)
{
    monitor->start();
    ASSERT_TRUE(readyWithCapabilities());
    // Power off takes the monitor to bluetoothOff and drops the peripheral. Power on reruns the
    // whole search and setup, seen as searching and then ready again.
    ASSERT_EQ(standin->ask({{"cmd", "power"}, {"on", false}}), "ok");
    ASSERT_TRUE(queue.runUntil([&] { return monitor->state() == ATVVConnectionState::bluetoothOff; }));
    EXPECT_FALSE(monitor->peripheralID());

    ASSERT_EQ(standin->ask({{"cmd", "power"}, {"on", true}}), "ok");
    ASSERT_TRUE(readyWithCapabilities(2));
    EXPECT_EQ(states,
        (std::vector{ATVVConnectionState::searching, ATVVConnectionState::ready, ATVVConnectionState::bluetoothOff,
            ATVVConnectionState::searching, ATVVConnectionState::ready}));
}

// The port's rules on the backend: callbacks come later on the main queue, never inside the call;
// the central's own cancel ends its use of the remote but leaves the remote connected (its
// buttons share the link).
TEST_P(BluezVoiceTest, TheCentralReportsLaterAndCancellingLeavesTheRemoteConnected)
{
    // The central is made straight from BluezBluetooth with no monitor, so the delegate records
    // the raw port callbacks as strings.
    test::RecordingBleDelegate delegate;
    auto central = bluetooth->makeCentral(&delegate, {});
    EXPECT_TRUE(delegate.events.empty());
    ASSERT_TRUE(queue.runUntil([&] { return !delegate.events.empty(); }));
    EXPECT_EQ(delegate.events, std::vector<std::string>{"state poweredOn"});

    auto found = central->retrieveConnectedPeripherals({service});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], (BlePeripheral{standin->devicePath(), "Chromecast Remote"}));
    // A UUID the remote does not offer finds nothing, so the lookup filters by service.
    EXPECT_TRUE(central->retrieveConnectedPeripherals({"0000FFFF-0000-1000-8000-00805F9B34FB"}).empty());

    const std::string id = standin->devicePath();
    central->setPeripheralDelegate(id, &delegate);
    central->connect(id);
    // The state changes to connecting at once, while the connect event waits for the queue.
    EXPECT_EQ(central->peripheralState(id), BlePeripheralState::connecting);
    EXPECT_EQ(delegate.events.size(), 1u);
    ASSERT_TRUE(queue.runUntil([&] { return delegate.events.size() == 2; }));
    EXPECT_EQ(delegate.events.back(), "connect " + id);

    central->discoverServices(id, {service});
    // Both discoveries are issued back to back before any result arrives, and their events come in
    // call order.
    central->discoverCharacteristics(id, service, {tx, rx, ctl});
    EXPECT_EQ(delegate.events.size(), 2u);
    ASSERT_TRUE(queue.runUntil([&] { return delegate.events.size() == 4; }));
    EXPECT_EQ(delegate.events[2], "services " + id + " ab5e0001");
    EXPECT_EQ(delegate.events[3], "characteristics " + id + " AB5E0001 ab5e0002/12 ab5e0003/16 ab5e0004/16");

    // The state reads disconnected at once, but the remote stays in retrieveConnectedPeripherals
    // afterwards.
    central->cancelConnection(id);
    EXPECT_EQ(central->peripheralState(id), BlePeripheralState::disconnected);
    ASSERT_TRUE(queue.runUntil([&] { return delegate.events.size() == 5; }));
    EXPECT_EQ(delegate.events.back(), "disconnect " + id);
    EXPECT_EQ(central->retrieveConnectedPeripherals({service}).size(), 1u);
}

TEST_P(BluezVoiceTest, ConnectingADeviceThatIsNotConnectedAsksBluezToConnectIt)
{
    test::RecordingBleDelegate delegate;
    auto central = bluetooth->makeCentral(&delegate, {});
    ASSERT_TRUE(queue.runUntil([&] { return !delegate.events.empty(); }));
    ASSERT_EQ(standin->ask({{"cmd", "disconnect"}}), "ok");
    // Waiting until the central no longer lists the remote makes connect start from a device BlueZ
    // holds as disconnected.
    ASSERT_TRUE(queue.runUntil([&] { return central->retrieveConnectedPeripherals({service}).empty(); }));

    const std::string id = standin->devicePath();
    central->setPeripheralDelegate(id, &delegate);
    central->connect(id);
    ASSERT_TRUE(queue.runUntil([&] { return delegate.events.back() == "connect " + id; }));
    EXPECT_EQ(central->peripheralState(id), BlePeripheralState::connected);
    EXPECT_EQ(central->retrieveConnectedPeripherals({service}).size(), 1u);
}

TEST_P(BluezVoiceTest, AConnectBluezCannotMakeIsAFailedConnection)
{
    test::RecordingBleDelegate delegate;
    auto central = bluetooth->makeCentral(&delegate, {});
    ASSERT_TRUE(queue.runUntil([&] { return !delegate.events.empty(); }));
    ASSERT_EQ(standin->ask({{"cmd", "disconnect"}}), "ok");
    // refuse-connect makes the standin's Connect fail. The BlueZ error name and message are
    // carried into the fail event's text.
    ASSERT_EQ(standin->ask({{"cmd", "refuse-connect"}}), "ok");
    ASSERT_TRUE(queue.runUntil([&] { return central->retrieveConnectedPeripherals({service}).empty(); }));

    const std::string id = standin->devicePath();
    central->connect(id);
    ASSERT_TRUE(queue.runUntil([&] { return delegate.events.size() == 2; }));
    EXPECT_EQ(delegate.events.back(), "fail " + id + " error: org.bluez.Error.Failed: Page Timeout");
    EXPECT_EQ(central->peripheralState(id), BlePeripheralState::disconnected);
}

// The instances are named after the notification method, the same word that appears in the session
// names checked in the first test.
INSTANTIATE_TEST_SUITE_P(Notifications, BluezVoiceTest, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "AcquireNotify" : "StartNotify"; });

// Though the standin offers sockets, a BluezBluetooth built without the flag still subscribes with
// StartNotify.
TEST(BluezSocketsTest, OfferedSocketsAreUsedOnlyWhenAskedFor)
{
    test::PrivateSystemBus bus;
    ASSERT_FALSE(bus.address().empty());
    test::BluezStandin standin(bus.address(), remoteReplies(), 87, /*acquireNotify=*/true);
    ASSERT_FALSE(standin.devicePath().empty());
    test::WaitableManualQueue queue;
    BluezBluetooth bluetooth(queue, bus.address());
    ATVVVoiceMonitor monitor(queue, bluetooth);
    monitor.start();
    ASSERT_TRUE(queue.runUntil([&] { return monitor.capabilities().has_value(); }));
    EXPECT_EQ(standin.sessions(), (std::vector<std::string>{"StartNotify char0043", "StartNotify char0046"}));
}

TEST(BluezRefusedTest, ABusThatRefusesBluetoothIsUnauthorized)
{
    // The private bus is set to refuse BlueZ access, which the monitor must report as
    // unauthorized.
    test::PrivateSystemBus bus(/*refuseBluez=*/true);
    ASSERT_FALSE(bus.address().empty());
    test::BluezStandin standin(bus.address(), remoteReplies());
    ASSERT_FALSE(standin.devicePath().empty());
    test::WaitableManualQueue queue;
    BluezBluetooth bluetooth(queue, bus.address());
    ATVVVoiceMonitor monitor(queue, bluetooth);
    monitor.start();
    ASSERT_TRUE(queue.runUntil([&] { return monitor.state() == ATVVConnectionState::unauthorized; }));
}

TEST(BluezRefusedTest, NoBusAtAllIsBluetoothOff)
{
    test::TempDir dir;
    test::WaitableManualQueue queue;
    // The socket path was never created, so no bus at all reads as bluetoothOff, the same as
    // absent in the state table.
    BluezBluetooth bluetooth(queue, "unix:path=" + (dir / "no-bus-here").string());
    ATVVVoiceMonitor monitor(queue, bluetooth);
    monitor.start();
    ASSERT_TRUE(queue.runUntil([&] { return monitor.state() == ATVVConnectionState::bluetoothOff; }));
}
