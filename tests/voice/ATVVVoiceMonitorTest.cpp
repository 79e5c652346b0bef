/*
 * Drives ATVVVoiceMonitor end to end against the simulated Bluetooth stack and remote, on a main
 * queue that is stepped by hand. The fixture builds the queue, SimBluetooth, a spying wrapper, a
 * remote and the monitor in that order. It records every monitor callback as a text line, and
 * bringUp runs the monitor to ready before clearing logs and writes. Time moves only through
 * runPending and advance, which step both the five-second retry timer and audio streaming. The
 * tests cover set-up and its failures, remote choice, power states, press and release rules,
 * version-dependent commands, foreign events, callbacks that stop the monitor, and a decoded
 * speech session.
 */
#include "voice/ATVVVoiceMonitor.h"

#include "core/Hex.h"
#include "core/ManualMainQueue.h"
#include "platform/sim/SimATVVRemote.h"
#include "platform/sim/SimBluetooth.h"
#include "voice/ATVVADPCMDecoder.h"

#include "support/IMAReference.h"
#include "support/SpeechFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tovaro;
using Strings = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

namespace {

const std::string svc(atvv::serviceUUID), tx(atvv::txCharUUID), rx(atvv::rxCharUUID), ctl(atvv::ctlCharUUID);
// These are the exact bytes expected as the monitor's first write once set-up finishes.
const Bytes capabilitiesRequest{0x0A, 0x01, 0x00, 0x00, 0x03, 0x03};

// Wraps the simulated Bluetooth and keeps the delegates the monitor installs, so tests can
// hand it events from centrals and peripherals it does not hold.
class SpyBluetooth final : public BleCentralFactory {
public:
    explicit SpyBluetooth(SimBluetooth& inner)
        : inner_(inner)
    {
    }

    // Wraps a central and forwards each call to the inner simulated central. Along the way it
    // counts retrievals, records cancelled ids, and calls onStep after the inner request for
    // connect and both discoveries.
    class Central final : public BleCentral {
    public:
        explicit Central(SpyBluetooth& spy)
            : spy_(spy)
        {
        }
        void wrap(std::unique_ptr<BleCentral> inner) { inner_ = std::move(inner); }
        BleManagerState state() const override { return inner_->state(); }
        void setDelegate(BleCentralDelegate* d) override
        {
            // A new forwarder is made on every call; a null delegate is passed on as null.
            inner_->setDelegate(d ? spy_.centralForwarder(d, this) : nullptr);
        }
        std::vector<BlePeripheral> retrieveConnectedPeripherals(const std::vector<std::string>& s) override
        {
            ++spy_.retrievals;
            return inner_->retrieveConnectedPeripherals(s);
        }
        void connect(const std::string& id) override
        {
            inner_->connect(id);
            if (spy_.onStep) spy_.onStep("connect");
        }
        void cancelConnection(const std::string& id) override
        {
            spy_.cancels.push_back(id);
            inner_->cancelConnection(id);
        }
        BlePeripheralState peripheralState(const std::string& id) const override { return inner_->peripheralState(id); }
        void setPeripheralDelegate(const std::string& id, BlePeripheralDelegate* d) override
        {
            // Only a non-null delegate is remembered, so clearing it later still leaves the last
            // one available for injecting events.
            if (d) spy_.peripheralDelegate = d;
            inner_->setPeripheralDelegate(id, d ? spy_.peripheralForwarder(d, this) : nullptr);
        }
        void discoverServices(const std::string& id, const std::vector<std::string>& s) override
        {
            inner_->discoverServices(id, s);
            if (spy_.onStep) spy_.onStep("discoverServices");
        }
        void discoverCharacteristics(
            const std::string& id, const std::string& s, const std::vector<std::string>& c) override
        {
            inner_->discoverCharacteristics(id, s, c);
            if (spy_.onStep) spy_.onStep("discoverCharacteristics");
        }
        void setNotifyValue(const std::string& id, const std::string& s, const std::string& c, bool e) override
        {
            inner_->setNotifyValue(id, s, c, e);
        }
        void writeValue(const std::string& id, const std::string& s, const std::string& c, const BleBytes& v,
            BleWriteType t) override
        {
            inner_->writeValue(id, s, c, v, t);
        }

    private:
        SpyBluetooth& spy_;
        std::unique_ptr<BleCentral> inner_;
    };

    std::unique_ptr<BleCentral> makeCentral(BleCentralDelegate* delegate, const Options& options) override
    {
        centralDelegate = delegate;
        auto central = std::make_unique<Central>(*this);
        // The inner central reports to a forwarder that presents the wrapper as the central.
        central->wrap(inner_.makeCentral(centralForwarder(delegate, central.get()), options));
        // The wrapper is what the monitor sees as its own central, so events injected with
        // lastCentral count as own-central events.
        lastCentral = central.get();
        return central;
    }

    BleCentralDelegate* centralDelegate = nullptr;
    BlePeripheralDelegate* peripheralDelegate = nullptr;
    Central* lastCentral = nullptr;
    Strings cancels;
    // Incremented on each retrieveConnectedPeripherals call, which is how tests count retry ticks.
    int retrievals = 0;
    // Called after each set-up request the monitor makes.
    std::function<void(const std::string&)> onStep;

private:
    // Presents events of the inner central as events of the wrapper.
    struct CentralForwarder final : BleCentralDelegate {
        BleCentralDelegate* to;
        BleCentral* as;
        void centralDidUpdateState(BleCentral&) override { to->centralDidUpdateState(*as); }
        void centralDidConnect(BleCentral&, const std::string& id) override { to->centralDidConnect(*as, id); }
        void centralDidFailToConnect(BleCentral&, const std::string& id, const BleError& e) override
        {
            to->centralDidFailToConnect(*as, id, e);
        }
        void centralDidDisconnect(BleCentral&, const std::string& id, const BleError& e) override
        {
            to->centralDidDisconnect(*as, id, e);
        }
    };
    struct PeripheralForwarder final : BlePeripheralDelegate {
        BlePeripheralDelegate* to;
        BleCentral* as;
        void peripheralDidDiscoverServices(
            BleCentral&, const std::string& id, const std::vector<std::string>& s, const BleError& e) override
        {
            to->peripheralDidDiscoverServices(*as, id, s, e);
        }
        void peripheralDidDiscoverCharacteristics(BleCentral&, const std::string& id, const std::string& s,
            const std::vector<BleCharacteristic>& c, const BleError& e) override
        {
            to->peripheralDidDiscoverCharacteristics(*as, id, s, c, e);
        }
        void peripheralDidUpdateNotificationState(
            BleCentral&, const std::string& id, const std::string& c, bool n, const BleError& e) override
        {
            to->peripheralDidUpdateNotificationState(*as, id, c, n, e);
        }
        void peripheralDidUpdateValue(
            BleCentral&, const std::string& id, const std::string& c, const BleBytes& v, const BleError& e) override
        {
            to->peripheralDidUpdateValue(*as, id, c, v, e);
        }
    };
    // Forwarders live in these vectors for as long as the spy does. The raw pointers handed to the
    // simulator therefore stay valid after a central is replaced.
    BleCentralDelegate* centralForwarder(BleCentralDelegate* to, BleCentral* as)
    {
        centralForwarders_.push_back(std::make_unique<CentralForwarder>());
        centralForwarders_.back()->to = to;
        centralForwarders_.back()->as = as;
        return centralForwarders_.back().get();
    }
    BlePeripheralDelegate* peripheralForwarder(BlePeripheralDelegate* to, BleCentral* as)
    {
        peripheralForwarders_.push_back(std::make_unique<PeripheralForwarder>());
        peripheralForwarders_.back()->to = to;
        peripheralForwarders_.back()->as = as;
        return peripheralForwarders_.back().get();
    }

    SimBluetooth& inner_;
    std::vector<std::unique_ptr<CentralForwarder>> centralForwarders_;
    std::vector<std::unique_ptr<PeripheralForwarder>> peripheralForwarders_;
};

class ATVVVoiceMonitorTest : public ::testing::Test {
protected:
    // Callbacks are installed once here, so a test that reassigns one replaces only that recorder.
    ATVVVoiceMonitorTest() { record(monitor); }

    void record(ATVVVoiceMonitor& m)
    {
        // Each callback appends a text line, so whole event sequences and their order can be
        // compared in one check. Audio and control packets go to separate lists.
        m.onStateChanged = [this](ATVVConnectionState s) { log.push_back("state " + std::string(rawValue(s))); };
        m.onVoicePressed = [this](const Bytes& b) { log.push_back("press [" + hex::format(b) + "]"); };
        m.onVoiceReleased = [this](const Bytes& b) { log.push_back("release [" + hex::format(b) + "]"); };
        m.onCapabilities = [this](const ATVVCapabilities& c) { log.push_back("caps " + c.summary()); };
        m.onAudioStart = [this](uint8_t reason, ATVVCodec codec, uint8_t id, const Bytes& b) {
            log.push_back("start " + std::to_string(reason) + " " + std::string(caseName(codec)) + " "
                + std::to_string(id) + " [" + hex::format(b) + "]");
        };
        m.onAudioStop = [this](uint8_t reason, const Bytes& b) {
            log.push_back("stop " + std::to_string(reason) + " [" + hex::format(b) + "]");
        };
        m.onAudioSync = [this](ATVVCodec codec, uint16_t sequence, int16_t predictor, uint8_t index) {
            log.push_back("sync " + std::string(caseName(codec)) + " " + std::to_string(sequence) + " "
                + std::to_string(predictor) + " " + std::to_string(index));
        };
        m.onAudioPacket = [this](const Bytes& b) { audio.push_back(b); };
        m.onControlPacket = [this](const Bytes& b) { control.push_back(hex::format(b)); };
    }

    // Starts the monitor against an attached remote and lets the set-up finish.
    void bringUp(SimATVVRemote& r)
    {
        bluetooth.attach(r);
        monitor.start();
        queue.runPending();
        // ASSERT in a void helper returns only from bringUp, so the calling test still runs on if
        // ready was not reached.
        ASSERT_EQ(monitor.state(), ATVVConnectionState::ready);
        log.clear();
        control.clear();
        r.clearWrites();
    }

    // Returns the log collected so far and empties it, so each check sees only new events.
    Strings take() { return std::exchange(log, {}); }

    Strings writes(const SimBlePeripheral& p) const
    {
        Strings out;
        for (const auto& w : p.writes()) out.push_back(hex::format(w.value));
        return out;
    }

    // Members are built top to bottom and destroyed in reverse. The monitor is therefore destroyed
    // before the spy, Bluetooth and queue it was built with.
    ManualMainQueue queue;
    SimBluetooth bluetooth{queue};
    SpyBluetooth spy{bluetooth};
    SimATVVRemote remote{queue, "remote-1", "Remote G9N9N"};
    ATVVVoiceMonitor monitor{queue, spy};
    Strings log;
    Strings control;
    std::vector<Bytes> audio;
};

} // namespace

TEST_F(ATVVVoiceMonitorTest, StartsIdleAndSetsUpTheVoiceServiceWithoutScanning)
{
    EXPECT_EQ(monitor.state(), ATVVConnectionState::idle);
    bluetooth.attach(remote);
    monitor.start();
    // start switches to searching at once; everything else waits for runPending.
    EXPECT_EQ(monitor.state(), ATVVConnectionState::searching);
    EXPECT_EQ(bluetooth.lastOptions()->showPowerAlert, false);
    queue.runPending();

    // The capabilities reply 0B 01 00 03 03 00 78 parses to v1.0, codec set 3, third field 3 and
    // frame size 0x78 = 120, which gives the summary logged after ready.
    EXPECT_EQ(take(), (Strings{"state 等待连接…", "state 已就绪 (ATVV)", "caps v1.0 · 16 kHz ADPCM · 帧长 120"}));
    EXPECT_EQ(control, Strings{"0B 01 00 03 03 00 78"});
    ASSERT_EQ(remote.writes().size(), 1u);
    EXPECT_EQ(remote.writes()[0].value, capabilitiesRequest);
    EXPECT_EQ(remote.writes()[0].characteristicUUID, tx);
    EXPECT_EQ(remote.writes()[0].type, BleWriteType::withResponse); // the plain write bit is set
    // Notifications are enabled on rx and ctl only; tx is only written to.
    EXPECT_TRUE(remote.isSubscribed(rx));
    EXPECT_TRUE(remote.isSubscribed(ctl));
    EXPECT_FALSE(remote.isSubscribed(tx));
    EXPECT_EQ(monitor.capabilities(), (ATVVCapabilities{ATVVVersion::v10, 3, 3, 120}));
    EXPECT_EQ(monitor.peripheralID(), "remote-1");
}

TEST_F(ATVVVoiceMonitorTest, WritesWithoutResponseWhenThePlainWriteBitIsMissing)
{
    // This remote's tx offers only write-without-response, and that property alone decides the
    // write type.
    SimATVVRemote quiet(queue, "quiet", "Remote", {.txProperties = bleProperty::writeWithoutResponse});
    bringUp(quiet);
    monitor.sendMicOpen();
    ASSERT_EQ(quiet.writes().size(), 1u);
    EXPECT_EQ(quiet.writes()[0].type, BleWriteType::withoutResponse);
}

TEST_F(ATVVVoiceMonitorTest, StartingARunningMonitorStopsItFirst)
{
    bringUp(remote);
    // Restarting logs idle then searching synchronously, cancels the old central's link and leaves
    // one live central. The replacement central is counted as the second one made.
    monitor.start();
    EXPECT_EQ(take(), (Strings{"state 未启动", "state 等待连接…"}));
    EXPECT_EQ(spy.cancels, Strings{"remote-1"}); // the old central's connection
    EXPECT_EQ(bluetooth.liveCentrals(), 1u);
    queue.runPending();
    EXPECT_EQ(take(), (Strings{"state 已就绪 (ATVV)", "caps v1.0 · 16 kHz ADPCM · 帧长 120"}));
    EXPECT_EQ(bluetooth.centralsMade(), 2u);
}

TEST_F(ATVVVoiceMonitorTest, WithoutARemoteItKeepsSearchingAndRetriesEveryFiveSeconds)
{
    monitor.start();
    queue.runPending();
    // After the first runPending there has been one retrieval. The next comes exactly 5 s later,
    // not at 4.9 s.
    const int afterPowerOn = spy.retrievals;
    EXPECT_EQ(afterPowerOn, 1);
    queue.advance(4.9);
    EXPECT_EQ(spy.retrievals, 1);
    queue.advance(0.1);
    EXPECT_EQ(spy.retrievals, 2);
    EXPECT_EQ(monitor.state(), ATVVConnectionState::searching);

    // A remote attached at 7 s is first seen by the tick at 10 s, so retries stay on the fixed 5 s
    // grid.
    queue.advance(2); // t = 7
    bluetooth.attach(remote);
    queue.advance(2.9);
    EXPECT_FALSE(monitor.peripheralID());
    queue.advance(0.1); // t = 10: the next tick finds it
    EXPECT_EQ(monitor.state(), ATVVConnectionState::ready);
    // The retry reuses the existing central instead of making a new one.
    EXPECT_EQ(bluetooth.centralsMade(), 1u);
    queue.advance(20);
    EXPECT_EQ(remote.writes().size(), 1u); // a held connection is not retried
}

// names holds the advertised names, with nullopt meaning no name. chosen is the index of the
// expected peripheral, whose id is "p" followed by that index.
struct ChoiceCase {
    const char* name;
    std::vector<std::optional<std::string>> names;
    size_t chosen;
};

class ATVVVoiceMonitorChoice : public ::testing::TestWithParam<ChoiceCase> { };

TEST_P(ATVVVoiceMonitorChoice, PrefersAChromecastPeripheral)
{
    const ChoiceCase& c = GetParam();
    // Uses its own queue and Bluetooth without the spy, with every remote attached before the
    // monitor exists.
    ManualMainQueue queue;
    SimBluetooth bluetooth(queue);
    std::vector<std::unique_ptr<SimATVVRemote>> remotes;
    for (size_t i = 0; i < c.names.size(); ++i) {
        remotes.push_back(std::make_unique<SimATVVRemote>(queue, "p" + std::to_string(i), c.names[i]));
        bluetooth.attach(*remotes.back());
    }
    ATVVVoiceMonitor monitor(queue, bluetooth);
    monitor.start();
    queue.runPending();
    EXPECT_EQ(monitor.peripheralID(), "p" + std::to_string(c.chosen));
    EXPECT_EQ(monitor.state(), ATVVConnectionState::ready);
}

// Choice rule traced by the cases: the first peripheral whose name contains chromecast in any
// letter case wins, otherwise index 0. A missing name never matches.
INSTANTIATE_TEST_SUITE_P(Cases, ATVVVoiceMonitorChoice,
    ::testing::Values(ChoiceCase{"secondWhenItIsTheChromecast", {"Remote", "Chromecast Remote"}, 1},
        ChoiceCase{"caseInsensitive", {std::nullopt, "my CHROMECAST voice remote"}, 1},
        ChoiceCase{"firstOfSeveralChromecasts", {"x", "Chromecast A", "chromecast B"}, 1},
        ChoiceCase{"firstWhenNoneMatches", {"Remote A", "Remote B"}, 0},
        ChoiceCase{"firstWhenNamesAreMissing", {std::nullopt, std::nullopt}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ATVVVoiceMonitorTest, PressesComeFromRemoteStartsAndStartSearchAndReleasesFromStops)
{
    bringUp(remote);
    // Each step pairs one control notification with the log lines it must produce. A start with
    // reason 0 never presses. A start with reason 1, or a 0x08 start-search, presses only when not
    // already pressed. A stop releases only when pressed and passes its own bytes along. The
    // mic-open error and the empty packet log nothing.
    const std::pair<Bytes, Strings> steps[] = {
        {{0x04, 0x00, 0x02, 0x05}, {"start 0 adpcm16k 5 [04 00 02 05]"}}, // host-opened: no press
        {{0x04, 0x01, 0x02, 0x06}, {"start 1 adpcm16k 6 [04 01 02 06]", "press [04 01 02 06]"}},
        {{0x04, 0x01, 0x02, 0x07}, {"start 1 adpcm16k 7 [04 01 02 07]"}}, // already pressed
        {{0x08}, {}}, // already pressed
        {{0x00, 0x02}, {"stop 2 [00 02]", "release [00 02]"}},
        {{0x00}, {"stop 0 [00]"}}, // not pressed
        {{0x08, 0x01}, {"press [08 01]"}},
        {{0x0A, 0x02, 0x00, 0x10, 0xFF, 0x38, 0x20}, {"sync adpcm16k 16 -200 32"}},
        {{0x0C, 0x0F, 0x01}, {}},
        {{}, {}},
        {{0x00, 0x05}, {"stop 5 [00 05]", "release [00 05]"}},
    };
    for (const auto& [bytes, expected] : steps) {
        remote.sendControl(bytes);
        queue.runPending();
        EXPECT_EQ(take(), expected) << hex::format(bytes);
        // Every notification, empty ones included, reaches onControlPacket in arrival order.
        EXPECT_EQ(control.back(), hex::format(bytes));
    }
    // The stream id comes from the last start seen, here 7. That start updated the id even though
    // it caused no press.
    EXPECT_EQ(monitor.lastStreamID(), 7);
    EXPECT_EQ(control.size(), std::size(steps));
}

TEST_F(ATVVVoiceMonitorTest, V04SyncIsUnknownOnceCapabilitiesSayV04)
{
    SimATVVRemote v04(queue, "v04", "Remote", {.version = ATVVVersion::v04});
    bringUp(v04);
    EXPECT_EQ(monitor.capabilities()->version, ATVVVersion::v04);
    // With v0.4 capabilities the sync bytes parse as Unknown and log nothing, and this remote's
    // press arrives as a bare 08.
    v04.sendControl({0x0A, 0x02, 0x00, 0x10, 0xFF, 0x38, 0x20});
    v04.pressVoiceKey();
    queue.runPending();
    EXPECT_EQ(take(), Strings{"press [08]"});
    v04.releaseVoiceKey();
    queue.runPending();
    EXPECT_EQ(take(), (Strings{"stop 2 [00 02]", "release [00 02]"}));
}

TEST_F(ATVVVoiceMonitorTest, DisconnectWhilePressedReleasesWithNoBytesAndForgetsTheConnection)
{
    bringUp(remote);
    remote.pressVoiceKey();
    queue.runPending();
    EXPECT_EQ(monitor.lastStreamID(), 1);
    take();

    // The release comes first, with empty bytes since no stop packet exists. The state then
    // returns to searching, and the per-connection values reset to empty or 0.
    bluetooth.dropConnections(remote);
    queue.runPending();
    EXPECT_EQ(take(), (Strings{"release []", "state 等待连接…"}));
    EXPECT_FALSE(monitor.voicePressed());
    EXPECT_FALSE(monitor.capabilities());
    EXPECT_EQ(monitor.lastStreamID(), 0);
    EXPECT_FALSE(monitor.peripheralID());

    // The close command after the disconnect is lost; the timer reconnects within 5 s.
    monitor.sendMicClose();
    EXPECT_TRUE(remote.writes().empty());
    queue.advance(5);
    EXPECT_EQ(take(), (Strings{"state 已就绪 (ATVV)", "caps v1.0 · 16 kHz ADPCM · 帧长 120"}));
}

TEST_F(ATVVVoiceMonitorTest, EmptyNotificationsAndValuesWithErrors)
{
    bringUp(remote);
    // An empty audio notification is not forwarded, but an empty control one is, as an empty hex
    // string. Notifications carrying an error reach neither list and log nothing.
    remote.sendAudio({});
    remote.sendControl({});
    remote.notifyFailure(ctl, "read failed");
    remote.notifyFailure(rx, "read failed");
    queue.runPending();
    EXPECT_TRUE(audio.empty());
    EXPECT_EQ(control, Strings{""});
    EXPECT_TRUE(take().empty());
}

TEST_F(ATVVVoiceMonitorTest, CommandsFollowTheCapabilitiesAndTheLastStream)
{
    monitor.sendMicOpen(); // not started: dropped
    bringUp(remote);
    // Before any start the stream id is 0, so close encodes 0D 00. After the 07 start, both close
    // and extend carry 07.
    monitor.sendMicClose();
    remote.sendControl({0x04, 0x01, 0x02, 0x07});
    queue.runPending();
    monitor.sendMicClose();
    monitor.sendMicExtend();
    EXPECT_EQ(writes(remote), (Strings{"0D 00", "0D 07", "0E 07"}));

    SimATVVRemote v04(queue, "v04", "Remote", {.version = ATVVVersion::v04, .codecs = 0x01});
    // Detaching drops the link, and the v0.4 remote is attached only after one retry period, so
    // the next tick connects it.
    bluetooth.detach(remote);
    queue.runPending();
    queue.advance(5);
    bluetooth.attach(v04);
    queue.advance(5);
    ASSERT_EQ(monitor.peripheralID(), "v04");
    v04.clearWrites();
    monitor.sendMicOpen();
    monitor.sendMicExtend();
    monitor.sendMicClose();
    // With codec set 0x01 on v0.4, open and extend both write 0C 00 01 and close drops the stream
    // byte.
    EXPECT_EQ(writes(v04), (Strings{"0C 00 01", "0C 00 01", "0D"}));
}

TEST_F(ATVVVoiceMonitorTest, WritesBeforeTheWriteCharacteristicIsKnownAreDropped)
{
    Strings steps;
    // onStep fires after each set-up request and tries an open there, before that request's result
    // has arrived.
    spy.onStep = [&](const std::string& step) {
        steps.push_back(step);
        monitor.sendMicOpen();
    };
    // Replacing onStateChanged stops state logging and tries an open on every state change,
    // starting with searching. At ready no capabilities are known yet, so that open encodes as the
    // two bytes 0C 00.
    monitor.onStateChanged = [&](ATVVConnectionState) { monitor.sendMicOpen(); };
    bluetooth.attach(remote);
    monitor.start();
    queue.runPending();
    EXPECT_EQ(steps, (Strings{"connect", "discoverServices", "discoverCharacteristics"}));
    // Only what was written once the characteristics were known: the capabilities request, and
    // the open from the callback that reported `ready`.
    EXPECT_EQ(writes(remote), (Strings{"0A 01 00 00 03 03", "0C 00"}));
}

TEST_F(ATVVVoiceMonitorTest, PowerStatesMapToMonitorStates)
{
    bringUp(remote);
    remote.pressVoiceKey();
    queue.runPending();
    take();

    // Power states are applied in turn. Powering off while pressed releases with empty bytes
    // first. Unsupported and unknown fire no callback, and resetting goes back to searching.
    // Powering on reconnects the same remote and reads its capabilities again.
    const std::pair<BleManagerState, Strings> steps[] = {
        {BleManagerState::poweredOff, {"release []", "state 蓝牙已关闭"}},
        {BleManagerState::unauthorized, {"state 未授权蓝牙"}},
        {BleManagerState::unsupported, {}},
        {BleManagerState::resetting, {"state 等待连接…"}},
        {BleManagerState::unknown, {}},
        {BleManagerState::poweredOn, {"state 已就绪 (ATVV)", "caps v1.0 · 16 kHz ADPCM · 帧长 120"}},
    };
    for (const auto& [power, expected] : steps) {
        bluetooth.setState(power);
        queue.runPending();
        EXPECT_EQ(take(), expected) << static_cast<int>(power);
    }
    EXPECT_EQ(monitor.peripheralID(), "remote-1");
}

// breakIt damages the remote before it is attached, one way per case.
struct SetupFailure {
    const char* name;
    void (*breakIt)(SimATVVRemote&);
};

class ATVVVoiceMonitorSetup : public ATVVVoiceMonitorTest, public ::testing::WithParamInterface<SetupFailure> { };

TEST_P(ATVVVoiceMonitorSetup, FailureCancelsTheConnectionAndTheTimerRetries)
{
    SimATVVRemote broken(queue, "broken", "Chromecast");
    GetParam().breakIt(broken);
    bluetooth.attach(broken);
    monitor.start();
    queue.runPending();
    // After any of these failures the monitor stays searching, holds no peripheral, and the link
    // is cancelled.
    EXPECT_EQ(monitor.state(), ATVVConnectionState::searching);
    EXPECT_FALSE(monitor.peripheralID());
    EXPECT_FALSE(broken.isConnected());

    // Mended, the next tick connects.
    SimATVVRemote good(queue, "good", "Chromecast");
    // Swapping in a working remote shows the timer keeps retrying after a failed set-up and
    // succeeds within one 5 s period.
    bluetooth.detach(broken);
    bluetooth.attach(good);
    queue.advance(5);
    EXPECT_EQ(monitor.state(), ATVVConnectionState::ready);
}

// Cases break connecting or either discovery, remove the last or the first characteristic of the
// first service, give an error when rx notifications are enabled, or refuse ctl notifications.
INSTANTIATE_TEST_SUITE_P(Cases, ATVVVoiceMonitorSetup,
    ::testing::Values(SetupFailure{"connectFails", [](SimATVVRemote& r) { r.connectError = "busy"; }},
        SetupFailure{"serviceDiscoveryFails", [](SimATVVRemote& r) { r.serviceDiscoveryError = "x"; }},
        SetupFailure{"characteristicDiscoveryFails", [](SimATVVRemote& r) { r.characteristicDiscoveryError = "x"; }},
        SetupFailure{
            "controlCharacteristicMissing", [](SimATVVRemote& r) { r.services()[0].characteristics.pop_back(); }},
        SetupFailure{"writeCharacteristicMissing",
            [](SimATVVRemote& r) {
                auto& list = r.services()[0].characteristics;
                list.erase(list.begin());
            }},
        SetupFailure{"audioNotificationsRefused", [](SimATVVRemote& r) { r.notifyError[rx] = "no"; }},
        SetupFailure{"controlNotificationsOff", [](SimATVVRemote& r) { r.notifyRefused.insert(ctl); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ATVVVoiceMonitorTest, IgnoresEventsOfOtherPeripheralsAndCentrals)
{
    SimATVVRemote second(queue, "remote-2", "Remote");
    bringUp(remote);
    bluetooth.attach(second);
    // Both delegates must have been captured during bringUp, since the events below are injected
    // straight into them.
    ASSERT_NE(spy.centralDelegate, nullptr);
    ASSERT_NE(spy.peripheralDelegate, nullptr);
    BleCentral& own = *spy.lastCentral;
    // A central made directly on the simulator with no delegate, so the monitor does not hold it.
    auto stranger = bluetooth.makeCentral(nullptr, {});
    queue.runPending();

    // Events naming another peripheral on the monitor's own central.
    spy.peripheralDelegate->peripheralDidUpdateValue(own, "remote-2", ctl, {0x08}, std::nullopt);
    spy.peripheralDelegate->peripheralDidUpdateValue(own, "remote-2", rx, {0x70}, std::nullopt);
    spy.peripheralDelegate->peripheralDidUpdateNotificationState(own, "remote-2", ctl, false, std::string("x"));
    spy.peripheralDelegate->peripheralDidDiscoverServices(own, "remote-2", {}, std::string("x"));
    spy.peripheralDelegate->peripheralDidDiscoverCharacteristics(own, "remote-2", svc, {}, std::string("x"));
    spy.centralDelegate->centralDidConnect(own, "remote-2");
    spy.centralDelegate->centralDidDisconnect(own, "remote-2", std::string("x"));
    spy.centralDelegate->centralDidFailToConnect(own, "remote-2", std::string("x"));
    // Events from a central the monitor does not hold, naming its peripheral.
    spy.centralDelegate->centralDidUpdateState(*stranger);
    spy.centralDelegate->centralDidDisconnect(*stranger, "remote-1", std::string("x"));
    spy.peripheralDelegate->peripheralDidUpdateValue(*stranger, "remote-1", ctl, {0x08}, std::nullopt);
    spy.peripheralDelegate->peripheralDidUpdateNotificationState(*stranger, "remote-1", ctl, false, std::nullopt);
    queue.runPending();

    // None of the injected events may log, forward a packet, cancel a link or change state. The
    // monitor reacts only to its own central and its current peripheral.
    EXPECT_TRUE(take().empty());
    EXPECT_TRUE(control.empty());
    EXPECT_TRUE(audio.empty());
    EXPECT_TRUE(spy.cancels.empty());
    EXPECT_EQ(monitor.state(), ATVVConnectionState::ready);
    EXPECT_EQ(monitor.peripheralID(), "remote-1");
    EXPECT_TRUE(second.writes().empty());
}

TEST_F(ATVVVoiceMonitorTest, ACallbackThatStopsTheMonitorPreventsThePress)
{
    bringUp(remote);
    // Stopping inside onAudioStart logs idle and keeps the press from being reported, so no
    // release follows either.
    monitor.onAudioStart = [this](uint8_t, ATVVCodec, uint8_t, const Bytes&) {
        log.push_back("start");
        monitor.stop();
    };
    remote.pressVoiceKey();
    queue.runPending();
    EXPECT_EQ(take(), (Strings{"start", "state 未启动"}));
    EXPECT_FALSE(monitor.voicePressed());
}

TEST_F(ATVVVoiceMonitorTest, ACallbackThatDropsTheConnectionReleasesOnce)
{
    bringUp(remote);
    remote.pressVoiceKey();
    queue.runPending();
    take();
    // Here stop itself releases with empty bytes, and the stop packet's own release is then
    // skipped, so release appears once.
    monitor.onAudioStop = [this](uint8_t, const Bytes&) {
        log.push_back("stop");
        monitor.stop();
    };
    remote.releaseVoiceKey();
    queue.runPending();
    EXPECT_EQ(take(), (Strings{"stop", "release []", "state 未启动"}));
}

TEST_F(ATVVVoiceMonitorTest, StopReleasesCancelsAndEndsIdle)
{
    bringUp(remote);
    remote.sendControl({0x08});
    queue.runPending();
    take();
    // Stop releases the press made by the 0x08 notification, logs idle and disconnects the remote.
    monitor.stop();
    EXPECT_EQ(take(), (Strings{"release []", "state 未启动"}));
    EXPECT_FALSE(remote.isConnected());
    EXPECT_FALSE(monitor.isRunning());
    queue.advance(30); // no timer, no central: nothing happens
    EXPECT_TRUE(take().empty());
    monitor.stop(); // stopping again changes nothing
    EXPECT_TRUE(take().empty());
}

TEST_F(ATVVVoiceMonitorTest, DestroyingTheMonitorEndsItsConnection)
{
    {
        // A second monitor without the spy, destroyed at the end of this scope while still
        // connected.
        ATVVVoiceMonitor other(queue, bluetooth);
        bluetooth.attach(remote);
        other.start();
        queue.runPending();
        EXPECT_TRUE(remote.isConnected());
    }
    EXPECT_FALSE(remote.isConnected());
    queue.advance(10);
}

// Push-to-talk and a host-opened stream against the simulated remote, with the audio decoded as
// the application decodes it.
TEST_F(ATVVVoiceMonitorTest, FullSessionsDecodeTheRemotesSpeech)
{
    // The remote streams this speech fixture, and streamedSamples later returns what it actually
    // sent, as the reference for decoding.
    const std::vector<int16_t> speech = test::speech16k();
    remote.speak(speech);
    bringUp(remote);

    ATVVADPCMDecoder decoder;
    std::vector<float> decoded;
    monitor.onAudioStart = [&](uint8_t reason, ATVVCodec codec, uint8_t id, const Bytes&) {
        log.push_back(
            "start " + std::to_string(reason) + " " + std::string(caseName(codec)) + " " + std::to_string(id));
        // Decoder state is reset at each stream start, so the second session starts from fresh
        // state.
        decoder.reset(0, 0);
    };
    monitor.onAudioPacket = [&](const Bytes& bytes) {
        const auto& caps = monitor.capabilities();
        // Decoding uses the capabilities' version and frame size, falling back to v1.0 and 0 when
        // none are known.
        auto result = decoder.decode(bytes, caps ? caps->version : ATVVVersion::v10, caps ? caps->frameSize : 0, 1.0f);
        decoded.insert(decoded.end(), result.samples.begin(), result.samples.end());
    };

    remote.pressVoiceKey();
    // Streaming for 1.5 s at 16 kHz gives 1.5 × 16000 = 24000 samples. The extra 0.5 s after
    // release lets the stop packet arrive.
    queue.advance(1.5);
    remote.releaseVoiceKey();
    queue.advance(0.5);
    EXPECT_EQ(take(), (Strings{"start 1 adpcm16k 1", "press [04 01 02 01]", "stop 2 [00 02]", "release [00 02]"}));
    ASSERT_EQ(decoded.size(), 24000u);
    ASSERT_EQ(remote.streamedSamples().size(), 24000u);
    std::vector<int> ints;
    // Floats are scaled by 32768 and rounded to integers so the SNR can be taken against the
    // remote's samples; it must exceed 15 dB.
    for (float s : decoded) ints.push_back(static_cast<int>(std::lround(s * 32768)));
    EXPECT_GT(test::snrDecibels(remote.streamedSamples(), ints), 15.0);

    // Host-opened: no press, and the close names the stream.
    decoded.clear();
    // A host-opened stream: open, 0.5 s of audio (0.5 × 16000 = 8000 samples), then close. As the
    // second stream its id is 2, so close writes 0D 02. Its start has reason 0, so no press or
    // release is logged.
    monitor.sendMicOpen();
    queue.advance(0.5);
    monitor.sendMicClose();
    queue.runPending();
    EXPECT_EQ(take(), (Strings{"start 0 adpcm16k 2", "stop 0 [00 00]"}));
    EXPECT_EQ(writes(remote), (Strings{"0C 00", "0D 02"}));
    EXPECT_EQ(decoded.size(), 8000u);
    // The second session's reference is every sample the remote sent after the first 24000.
    std::vector<int16_t> second(remote.streamedSamples().begin() + 24000, remote.streamedSamples().end());
    std::vector<int> secondDecoded;
    for (float s : decoded) secondDecoded.push_back(static_cast<int>(std::lround(s * 32768)));
    EXPECT_GT(test::snrDecibels(second, secondDecoded), 15.0);
}
