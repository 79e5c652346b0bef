/*
 * Exercises MicSessionCoordinator inside MicRig, a simulated setup with a remote, audio devices,
 * the bridge, a decoder, a view model and a manually advanced queue. Voice-key presses, manual
 * toggles and shortcut triggers lead to open ("0C") and close ("0D") writes to the remote, switch
 * the default input to the virtual mic and back, start and drain the bridge, and add log rows read
 * as "code|event|summary". The tests pin the timing rules: short taps turn into hands-free
 * sessions, hands-free sessions stop when idle, segments restart every 54 s on short-packet
 * firmware until a 5-minute cap, and no timer outlives its session or its coordinator.
 */
#include "app/MicSessionCoordinator.h"

#include "app/MicSessionTexts.h"
#include "model/MappedAction.h"

#include "support/ActionBuilders.h"
#include "support/MicRig.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tovaro;
using namespace tovaro::test::actions;
using test::MicRig;
using Strings = std::vector<std::string>;

namespace {

// These are the device names the simulated audio system reports, and defaultInput() is compared
// against them.
constexpr const char* builtIn = "MacBook Pro Microphone";
constexpr const char* virtualMic = "Vendrel Remote Mic";

// Only the open and close commands, with their times.
Strings opensAndCloses(const MicRig& rig)
{
    Strings out;
    for (const auto& w : rig.writesAt()) {
        // writesAt entries carry an "@time" suffix. Matching at position 0 keeps opens and closes
        // in their original order and drops "0E" keep-alives.
        if (w.rfind("0C", 0) == 0 || w.rfind("0D", 0) == 0) out.push_back(w);
    }
    return out;
}

// A whole row is its own prefix, so this also counts exact rows, as the segment test does.
size_t count(const Strings& list, const std::string& prefix)
{
    return static_cast<size_t>(
        std::count_if(list.begin(), list.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
}

// An fn modifier tap, used below as the action of a shortcut trigger.
const MappedAction fnTap = withModifier(ActionKind::modifierTap, "fn");

} // namespace

TEST(MicSessionCoordinatorTest, AShortTapOpensHandsFreeAndKeepsTheVirtualMicAsInput)
{
    MicRig rig;
    rig.remote.pressVoiceKey();
    rig.queue.advance(0.3);
    // The packet count is read before the release, because the stream-end row reports how many
    // packets this first segment carried.
    const std::string packets = std::to_string(rig.remote.audioNotificationsSent());
    rig.remote.releaseVoiceKey();
    rig.queue.advance(5);

    // The first stream was started from the remote side. The only write is the hands-free open
    // that follows the tap.
    EXPECT_EQ(rig.writes(), Strings{"0C 00"});
    EXPECT_TRUE(rig.vm.isHandsFreeMicActive.get());
    EXPECT_TRUE(rig.vm.isMicStreaming.get());
    EXPECT_TRUE(rig.mic.hostMicActive());
    EXPECT_EQ(rig.defaultInput(), virtualMic);
    EXPECT_TRUE(rig.bridge.isRunning());
    // In order: the input switch, stream 1 starting, stream 1 ending, the hands-free continuation,
    // and stream 2 opened by the host.
    EXPECT_EQ(rig.rows(),
        (Strings{"MIC→|语音流切至虚拟麦|MacBook Pro Microphone → Vendrel Remote Mic",
            "MIC+|语音流开启|16 kHz ADPCM · stream=1", "MIC-|语音流结束|reason=2 · 本段 " + packets + " 包",
            "MIC|短按免提续开|输出到 Vendrel Remote Mic", "MIC+|主机开麦就绪|16 kHz ADPCM · stream=2"}));
    // The voice key's action waits until the recorder has seen the new default input.
    EXPECT_EQ(rig.buttons, (Strings{"down voice [04 01 02 01] @0.025", "up voice [00 02] @0.300"}));
    EXPECT_EQ(rig.vm.lastSignalText.get(), "🎙 遥控器开麦 → Vendrel Remote Mic");
    // This row's raw bytes equal the single write above, and it is tagged with the remote's
    // channel rather than system.
    const auto& handsFreeRow = rig.vm.logs.get()[1];
    EXPECT_EQ(handsFreeRow.rawHex, "0C 00");
    EXPECT_EQ(handsFreeRow.channel, SignalChannel::atvv);
}

TEST(MicSessionCoordinatorTest, AHoldWithAudioDrainsTheBridgeThenReturnsTheInput)
{
    MicRig rig;
    rig.remote.pressVoiceKey();
    rig.queue.advance(1.5);
    rig.remote.releaseVoiceKey();
    // runPending handles the release without moving the clock, so the advances below are measured
    // from the release.
    rig.queue.runPending();

    EXPECT_FALSE(rig.vm.isMicStreaming.get());
    EXPECT_FALSE(rig.mic.hostMicActive());
    // The bridge still runs 0.34 s after the release and has stopped by 0.36 s. The input returns
    // between 0.88 and 0.91 s, well after the drain.
    rig.queue.advance(0.34);
    EXPECT_TRUE(rig.bridge.isRunning());
    rig.queue.advance(0.02);
    EXPECT_FALSE(rig.bridge.isRunning());
    rig.queue.advance(0.52); // 0.88 s after the release
    EXPECT_EQ(rig.defaultInput(), virtualMic);
    rig.queue.advance(0.03);
    EXPECT_EQ(rig.defaultInput(), builtIn);
    // A hold with audio ends on the remote's own stop, so the host neither opens nor closes
    // anything.
    EXPECT_TRUE(rig.writes().empty());
    EXPECT_EQ(rig.rowCodes(), (Strings{"MIC→", "MIC+", "MIC-", "MIC←"}));
    EXPECT_EQ(rig.rows().back(), "MIC←|停麦恢复桌面麦|Vendrel Remote Mic → MacBook Pro Microphone");
    // The switched-to-virtual-mic flag is cleared once the input has been restored.
    EXPECT_FALSE(rig.inputs.didSwitchDefaultInputToVirtualMic());
    EXPECT_GT(rig.vm.audioPacketCount.get(), 500);
    EXPECT_GT(rig.vm.micLevel.get(), -1.0f);
    EXPECT_EQ(rig.vm.micLevel.get(), 0.0f); // cleared by the drain
}

TEST(MicSessionCoordinatorTest, AHoldPutsBackAMonitorThatWasTheDefaultInput)
{
    MicRig rig;
    // A monitor device chosen as default input before the press is what gets restored, not the
    // built-in mic.
    const auto monitor = rig.audio.addDevice(SimAudioDevice::monitorOf(SimAudioDevice::builtInSpeakers()));
    rig.audio.userSelectsDefaultInput(monitor);
    rig.remote.pressVoiceKey();
    rig.queue.advance(1.5);
    EXPECT_EQ(rig.defaultInput(), virtualMic);
    rig.remote.releaseVoiceKey();
    rig.queue.advance(1);
    EXPECT_EQ(rig.defaultInput(), "Monitor of MacBook Pro Speakers");
    EXPECT_EQ(rig.vm.currentDefaultInputName.get(), "Monitor of MacBook Pro Speakers");
    EXPECT_EQ(rig.rowCodes(), (Strings{"MIC→", "MIC+", "MIC-", "MIC←"}));
    EXPECT_EQ(rig.rows().front(), "MIC→|语音流切至虚拟麦|Monitor of MacBook Pro Speakers → Vendrel Remote Mic");
    EXPECT_EQ(rig.rows().back(), "MIC←|停麦恢复桌面麦|Vendrel Remote Mic → Monitor of MacBook Pro Speakers");
}

namespace {

struct TapCase {
    const char* name;
    ATVVVersion version; // a v0.4 remote sends no audio for its own key
    // held is the time between press and release; handsFree is whether a session must remain open
    // afterwards.
    double held;
    bool handsFree;
};

class MicSessionTapCases : public testing::TestWithParam<TapCase> { };

} // namespace

TEST_P(MicSessionTapCases, ShortTapsOpenHandsFreeAndHoldsDoNot)
{
    SimATVVRemote::Options options;
    options.version = GetParam().version;
    MicRig rig(options);
    rig.remote.pressVoiceKey();
    rig.queue.advance(GetParam().held);
    rig.remote.releaseVoiceKey();
    rig.queue.advance(3);
    EXPECT_EQ(rig.mic.hostMicActive(), GetParam().handsFree);
    EXPECT_EQ(rig.vm.isHandsFreeMicActive.get(), GetParam().handsFree);
    EXPECT_EQ(count(rig.writes(), "0C"), GetParam().handsFree ? 1u : 0u);
    EXPECT_EQ(rig.defaultInput(), GetParam().handsFree ? virtualMic : builtIn);
}

// With audio, 0.3 s and 0.69 s count as taps and 1.5 s as a hold. Without audio, 1.5 s still opens
// hands-free but 2.5 s does not, so the cut-off is longer there.
INSTANTIATE_TEST_SUITE_P(Cases, MicSessionTapCases,
    testing::Values(TapCase{"TapWithAudio", ATVVVersion::v10, 0.3, true},
        TapCase{"JustUnderSevenTenths", ATVVVersion::v10, 0.69, true},
        TapCase{"HoldWithAudio", ATVVVersion::v10, 1.5, false},
        TapCase{"HoldWithoutAudio", ATVVVersion::v04, 1.5, true},
        TapCase{"LongHoldWithoutAudio", ATVVVersion::v04, 2.5, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MicSessionCoordinatorTest, WithoutAudioThePressSwitchesTheInputItself)
{
    SimATVVRemote::Options options;
    options.version = ATVVVersion::v04;
    MicRig rig(options);
    rig.remote.pressVoiceKey();
    rig.queue.advance(0.1);
    // With no audio from the remote, the press alone switches the input within 0.1 s. It logs a
    // different event text than the stream-driven switch, and the key's action goes out 0.025 s
    // after the press.
    EXPECT_EQ(rig.defaultInput(), virtualMic);
    EXPECT_EQ(rig.rows(), Strings{"MIC→|语音键切至虚拟麦|MacBook Pro Microphone → Vendrel Remote Mic"});
    EXPECT_EQ(rig.buttons, Strings{"down voice [08] @0.025"});
    EXPECT_TRUE(rig.bridge.isRunning());
}

TEST(MicSessionCoordinatorTest, AVoicePressDuringHandsFreeEndsItAndTheFollowingStopDoesNotReopen)
{
    MicRig rig;
    rig.remote.pressVoiceKey();
    rig.queue.advance(0.3);
    rig.remote.releaseVoiceKey();
    rig.queue.advance(2);
    ASSERT_TRUE(rig.mic.hostMicActive());
    rig.buttons.clear();

    rig.remote.pressVoiceKey(); // t = 2.3: a new stream (id 3) and the press
    rig.queue.advance(0.2);
    rig.remote.releaseVoiceKey();
    rig.queue.advance(3);

    EXPECT_FALSE(rig.mic.hostMicActive());
    EXPECT_FALSE(rig.vm.isHandsFreeMicActive.get());
    EXPECT_FALSE(rig.mic.suppressNextVoiceKeyStop());
    // The second press closes the new stream 3 at once instead of turning its release into another
    // hands-free session.
    EXPECT_EQ(opensAndCloses(rig), (Strings{"0C 00 @0.300", "0D 03 @2.300"}));
    EXPECT_EQ(rig.buttons.front(), "down voice [04 01 02 03] @2.300"); // at once: nothing was switched
    EXPECT_EQ(rig.defaultInput(), builtIn);
    EXPECT_FALSE(rig.bridge.isRunning());
}

TEST(MicSessionCoordinatorTest, NobodyRecordingStopsAHandsFreeSessionAfterTwelveSeconds)
{
    MicRig rig;
    rig.remote.pressVoiceKey();
    rig.queue.advance(0.3);
    rig.remote.releaseVoiceKey();
    rig.queue.advance(11.9); // t = 12.2
    EXPECT_TRUE(rig.mic.hostMicActive());
    rig.queue.advance(0.1); // the tick at 12.3 is the first 12 s after the start
    EXPECT_FALSE(rig.mic.hostMicActive());
    // The close at 12.300 names stream 2, the hands-free stream the host opened.
    EXPECT_EQ(opensAndCloses(rig), (Strings{"0C 00 @0.300", "0D 02 @12.300"}));
    const SignalLogEntry* stopRow = nullptr;
    for (const auto& row : rig.vm.logs.get()) {
        if (row.event == "无人录音自动停麦") stopRow = &row;
    }
    ASSERT_NE(stopRow, nullptr);
    EXPECT_EQ(stopRow->code, "MIC");
    EXPECT_EQ(stopRow->channel, SignalChannel::system);
    EXPECT_EQ(stopRow->actionSummary, "12 秒内无应用打开麦克风");
    EXPECT_FALSE(stopRow->isWarning);
    EXPECT_EQ(rig.vm.lastSignalText.get(), "遥控器麦克风已自动停止");
    rig.queue.advance(1);
    // The input returns to the built-in mic within a second of the automatic stop.
    EXPECT_EQ(rig.defaultInput(), builtIn);
}

TEST(MicSessionCoordinatorTest, AManualSessionIsNotStoppedForLackOfRecorders)
{
    MicRig rig;
    rig.mic.toggleManualMic();
    // A manual session is not subject to the 12-second rule, so it is still open after 30 s.
    rig.queue.advance(30);
    EXPECT_TRUE(rig.mic.hostMicActive());
    EXPECT_EQ(rig.rows().at(1), "MIC|手动开麦|输出到 Vendrel Remote Mic");
    rig.mic.toggleManualMic();
    EXPECT_FALSE(rig.mic.hostMicActive());
    EXPECT_EQ(rig.vm.lastSignalText.get(), "遥控器麦克风已停止");
    // The second toggle closes the stream once and ends the session.
    EXPECT_EQ(count(rig.writes(), "0D"), 1u);
}

TEST(MicSessionCoordinatorTest, ARecorderThatStopsEndsTheSessionASecondLater)
{
    MicRig rig;
    rig.queue.advance(1);
    rig.audio.setOtherProcessRecording(true);
    rig.remote.pressVoiceKey();
    rig.queue.advance(0.3);
    rig.remote.releaseVoiceKey(); // hands-free from t = 1.3
    // A recorder was active throughout, so only the one-second idle rule can stop the session.
    rig.queue.advance(18.9);
    rig.audio.setOtherProcessRecording(false); // t = 20.2
    rig.queue.advance(0.9);
    EXPECT_TRUE(rig.mic.hostMicActive());
    rig.queue.advance(1);
    EXPECT_FALSE(rig.mic.hostMicActive());
    const auto writes = opensAndCloses(rig);
    ASSERT_EQ(writes.size(), 2u);
    // The close time is read from the "@" suffix. It must fall between 21.2 and 21.7 s: one idle
    // second after 20.2, plus the wait for the check that notices it.
    const double stoppedAt = std::stod(writes[1].substr(writes[1].find('@') + 1));
    EXPECT_GE(stoppedAt, 21.2);
    EXPECT_LE(stoppedAt, 21.7);
    EXPECT_NE(
        std::find(rig.rows().begin(), rig.rows().end(), "MIC|录音结束自动停麦|外部录音应用已停止"), rig.rows().end());
}

TEST(MicSessionCoordinatorTest, ShortPacketRemotesGetAFreshSegmentEvery54SecondsUntilTheCap)
{
    SimATVVRemote::Options options;
    options.shortPacketFirmware = true;
    MicRig rig(options);
    // This version number, together with shortPacketFirmware, is what makes the coordinator
    // restart segments; the default rig does not, as OtherRemotesKeepTheirSegment shows.
    rig.vm.deviceInfo.modify([](RemoteDeviceInfo& info) {
        info.connected = true;
        info.versionNumber = 0x011B;
    });
    rig.audio.setOtherProcessRecording(true);
    rig.mic.toggleManualMic();
    rig.queue.advance(320);

    // Each segment closes at a multiple of 54 s and reopens 0.12 s later, with the closed stream's
    // id rising from 01 to 05. The sixth close at 300 s is the 5-minute cap, and no reopen follows
    // it.
    EXPECT_EQ(opensAndCloses(rig),
        (Strings{"0C 00 @0.000", "0D 01 @54.000", "0C 00 @54.120", "0D 02 @108.000", "0C 00 @108.120", "0D 03 @162.000",
            "0C 00 @162.120", "0D 04 @216.000", "0C 00 @216.120", "0D 05 @270.000", "0C 00 @270.120",
            "0D 06 @300.000"}));
    const auto rows = rig.rows();
    EXPECT_EQ(count(rows, "MIC↻|0x011B 分段续流|绕过 60s 硬件断流 (~1.3s 空洞)"), 5u);
    EXPECT_EQ(count(rows, "MIC|自动停麦|达到 5 分钟省电上限"), 1u);
    EXPECT_FALSE(rig.mic.hostMicActive());
    // Keep-alives every 10 s name the stream of their time and end with the session.
    const auto all = rig.writesAt();
    // The keep-alive at 10 s names stream 1. The one at 60 s names stream 2, because the segment
    // restarted at 54 s.
    EXPECT_EQ(count(all, "0E 01 @10.000"), 1u);
    EXPECT_EQ(count(all, "0E 02 @60.000"), 1u);
    // From 10 s to 290 s there are 29 keep-alives. One at 300 s, if sent in the same step as the
    // final close, is allowed but not required.
    EXPECT_EQ(count(all, "0E"), 29u + count(all, "0E 06 @300.000"));
    EXPECT_FALSE(rig.bridge.isRunning());
}

// The re-open of a fresh segment belongs to its session: a session stopped and opened again in
// the pause gets one open of its own and no second one from the old segment.
TEST(MicSessionCoordinatorTest, ASegmentReopenDoesNotOutliveItsSession)
{
    SimATVVRemote::Options options;
    options.shortPacketFirmware = true;
    MicRig rig(options);
    rig.vm.deviceInfo.modify([](RemoteDeviceInfo& info) {
        info.connected = true;
        info.versionNumber = 0x011B;
    });
    rig.audio.setOtherProcessRecording(true);
    rig.mic.toggleManualMic();
    rig.queue.advance(54.05); // the segment restart closed the stream; its re-open is due at 54.12
    rig.mic.toggleManualMic();
    rig.mic.toggleManualMic();
    rig.queue.advance(1);
    // The toggle pair closes stream 1 again at 54.05 and opens at once. The re-open the old
    // segment had due at 54.12 must not send a second "0C".
    EXPECT_EQ(opensAndCloses(rig), (Strings{"0C 00 @0.000", "0D 01 @54.000", "0D 01 @54.050", "0C 00 @54.050"}));
    EXPECT_TRUE(rig.mic.hostMicActive());
}

TEST(MicSessionCoordinatorTest, AStalledSegmentIsRestartedAtOnce)
{
    SimATVVRemote::Options options;
    options.shortPacketFirmware = true;
    options.streamCutSeconds = 10; // this unit cuts early
    MicRig rig(options);
    // Only the firmware string is set here, yet segment handling still applies, as the restart
    // below shows.
    rig.vm.deviceInfo.modify([](RemoteDeviceInfo& info) { info.firmware = "26.7"; });
    rig.audio.setOtherProcessRecording(true);
    rig.mic.toggleManualMic();
    rig.queue.advance(13);
    // The last packet came just before 10 s; the first tick more than 2.2 s later restarts.
    EXPECT_EQ(opensAndCloses(rig), (Strings{"0C 00 @0.000", "0D 01 @12.500", "0C 00 @12.620"}));
    // After the restart the remote is streaming again on the new segment.
    EXPECT_TRUE(rig.remote.isStreaming());
}

TEST(MicSessionCoordinatorTest, OtherRemotesKeepTheirSegment)
{
    MicRig rig;
    rig.audio.setOtherProcessRecording(true);
    rig.mic.toggleManualMic();
    rig.queue.advance(120);
    // On the default remote the only write in 120 s is the first open: no segment is cut.
    EXPECT_EQ(opensAndCloses(rig), Strings{"0C 00 @0.000"});
    EXPECT_EQ(count(rig.rows(), "MIC↻"), 0u);
}

TEST(MicSessionCoordinatorTest, CloseIsSentOnlyWhileSomethingIsOpen)
{
    MicRig rig;
    // A stop with nothing open writes nothing. The second stop after the close below also writes
    // nothing, so "0D 01" appears once.
    rig.mic.stopMicBridgeSession(true);
    EXPECT_TRUE(rig.writes().empty());
    rig.mic.toggleManualMic();
    rig.queue.advance(1);
    rig.mic.stopMicBridgeSession(true);
    rig.mic.stopMicBridgeSession(true);
    rig.queue.advance(1);
    EXPECT_EQ(rig.writes(), (Strings{"0C 00", "0D 01"}));
}

TEST(MicSessionCoordinatorTest, ASyncBeforeAStreamIsKeptForItsStartAndOneDuringAStreamIsNot)
{
    MicRig rig;
    rig.remote.sendControl({0x0A, 0x02, 0x00, 0x05, 0x03, 0xE8, 0x20}); // predictor 1000, step 32
    rig.queue.runPending();
    // The sync arrives before any stream, so it is held until a stream starts.
    EXPECT_TRUE(rig.mic.hasPendingAudioSync());
    rig.remote.sendControl({0x04, 0x01, 0x02, 0x05}); // a start without audio yet
    rig.queue.runPending();
    // The held predictor and step index reach the decoder at the start, and nothing stays pending
    // afterwards.
    EXPECT_EQ(rig.decoder.predictor, 1000);
    EXPECT_EQ(rig.decoder.stepIndex, 32);
    EXPECT_FALSE(rig.mic.hasPendingAudioSync());
    ASSERT_TRUE(rig.vm.isMicStreaming.get());

    rig.remote.sendControl({0x0A, 0x01, 0x00, 0x06, 0x01, 0xF4, 0x0A}); // 8 kHz, 500, 10
    // A sync during a stream goes to the decoder at once, switching it to 8 kHz with predictor
    // 500, and is not held.
    rig.queue.runPending();
    EXPECT_EQ(rig.decoder.predictor, 500);
    EXPECT_EQ(rig.mic.activeCodec(), ATVVCodec::adpcm8k);
    EXPECT_FALSE(rig.mic.hasPendingAudioSync());
    rig.remote.sendControl({0x04, 0x01, 0x02, 0x06});
    rig.queue.runPending();
    EXPECT_EQ(rig.decoder.predictor, 0); // nothing pending: a fresh stream starts from zero
    EXPECT_EQ(rig.decoder.stepIndex, 0);
}

TEST(MicSessionCoordinatorTest, EscapeDuringPushToTalkSendsTheKeyThenClosesAndDrains)
{
    MicRig rig;
    Strings performed;
    rig.remote.pressVoiceKey();
    rig.queue.advance(0.5);
    // Key 53 with code "0x0046" during push-to-talk runs the action at once at 0.5 s, then closes
    // stream 1 and schedules the drain.
    rig.mic.coordinateTrigger(combo(53), "0x0046", [&] { performed.push_back("escape @" + rig.stamp()); });
    EXPECT_EQ(performed, Strings{"escape @0.500"});
    EXPECT_EQ(rig.writes(), Strings{"0D 01"});
    EXPECT_FALSE(rig.vm.isMicStreaming.get());
    EXPECT_TRUE(rig.mic.isDrainScheduled());
    rig.queue.advance(3);
    rig.remote.releaseVoiceKey();
    rig.queue.advance(1);
    // The closed stream is over: its stop does not count as a short tap that reopens the mic.
    EXPECT_FALSE(rig.mic.hostMicActive());
    // Releasing the closed stream's key three seconds later adds no write.
    EXPECT_EQ(rig.writes(), Strings{"0D 01"});
    EXPECT_FALSE(rig.bridge.isRunning());
    EXPECT_EQ(rig.defaultInput(), builtIn);
}

TEST(MicSessionCoordinatorTest, EscapeWithModifiersOrWithoutAnOpenMicOnlyPerforms)
{
    MicRig rig;
    int performed = 0;
    // The first call has no mic open and the second adds a command modifier. Both only run the
    // action, so no writes occur and the stream keeps going.
    rig.mic.coordinateTrigger(combo(53), "0x0046", [&] { ++performed; });
    rig.remote.pressVoiceKey();
    rig.queue.advance(0.5);
    rig.mic.coordinateTrigger(combo(53, {"command"}), "0x0046", [&] { ++performed; });
    EXPECT_EQ(performed, 2);
    EXPECT_TRUE(rig.writes().empty());
    EXPECT_TRUE(rig.vm.isMicStreaming.get());
}

TEST(MicSessionCoordinatorTest, AnFnShortcutOpensHandsFreeBeforeItsKeyAndASecondOneCloses)
{
    MicRig rig;
    Strings performed;
    rig.mic.coordinateTrigger(fnTap, "0x0041", [&] { performed.push_back("fn @" + rig.stamp()); });
    // The fn action is held back right after the call. The session opens and switches the input
    // first, and the action runs at 0.025 s.
    EXPECT_TRUE(performed.empty());
    EXPECT_TRUE(rig.mic.hostMicActive());
    EXPECT_EQ(rig.writes(), Strings{"0C 00"});
    EXPECT_EQ(rig.defaultInput(), virtualMic);
    rig.queue.advance(0.1);
    EXPECT_EQ(performed, Strings{"fn @0.025"});
    EXPECT_EQ(rig.rows().at(1), "MIC|快捷键联动开麦|输出到 Vendrel Remote Mic");

    MappedAction chord;
    chord.kind = ActionKind::modifierChord;
    chord.modifiers = std::vector<std::string>{"fn", "shift"};
    // A chord that contains fn during a session closes it. Its action runs at once, at 0.100 s,
    // with nothing to wait for.
    rig.mic.coordinateTrigger(chord, "0x0041", [&] { performed.push_back("chord @" + rig.stamp()); });
    EXPECT_EQ(performed.back(), "chord @0.100");
    EXPECT_FALSE(rig.mic.hostMicActive());
    EXPECT_EQ(rig.writes(), (Strings{"0C 00", "0D 01"}));
}

TEST(MicSessionCoordinatorTest, FnShortcutsOnlyPerformWhileTheBridgeIsOffOrTheRemoteIsAway)
{
    MicRig rig;
    int performed = 0;
    // First the bridge is disabled; then it is enabled but the monitor is stopped, including for
    // the "voice" code. All three calls only perform.
    rig.configure([](AppConfig& c) { c.micBridgeEnabled = false; });
    rig.mic.coordinateTrigger(fnTap, "0x0041", [&] { ++performed; });
    rig.configure([](AppConfig& c) { c.micBridgeEnabled = true; });
    rig.monitor.stop();
    rig.mic.coordinateTrigger(fnTap, "0x0041", [&] { ++performed; });
    rig.mic.coordinateTrigger(fnTap, "voice", [&] { ++performed; });
    EXPECT_EQ(performed, 3);
    EXPECT_FALSE(rig.mic.hostMicActive());
    EXPECT_TRUE(rig.writes().empty());
}

TEST(MicSessionCoordinatorTest, HandsFreeWithoutAVirtualMicLogsTheInstallHintAndPutsTheInputBack)
{
    MicRig rig;
    // Failing the playback open leaves no virtual mic. The input switched for the session is
    // switched back, and a warning row with the install hint follows.
    rig.audio.failPlaybackCall(SimPlaybackCall::open, true);
    rig.mic.toggleManualMic();
    EXPECT_FALSE(rig.mic.hostMicActive());
    EXPECT_FALSE(rig.vm.isHandsFreeMicActive.get());
    EXPECT_TRUE(rig.writes().empty());
    EXPECT_EQ(rig.defaultInput(), builtIn);
    EXPECT_EQ(rig.vm.blackHoleDeviceName.get(), std::nullopt);
    ASSERT_NE(rig.lastRow(), nullptr);
    EXPECT_EQ(rig.lastRow()->code, "MIC");
    EXPECT_EQ(rig.lastRow()->event, "开麦失败");
    EXPECT_EQ(rig.lastRow()->actionSummary, "未检测到虚拟麦克风（可在设置 → 音频一键安装内置驱动）");
    EXPECT_TRUE(rig.lastRow()->isWarning);
    EXPECT_EQ(rig.rowCodes(), (Strings{"MIC→", "MIC←", "MIC"}));
    EXPECT_EQ(rig.rows()[1], "MIC←|开麦失败恢复桌面麦|Vendrel Remote Mic → MacBook Pro Microphone");
}

TEST(MicSessionCoordinatorTest, PushToTalkWithoutABridgeDropsThePacketsAndPutsTheInputBack)
{
    MicRig rig;
    // The same failure during push-to-talk drops every packet: the count stays 0 and no stream is
    // shown.
    rig.audio.failPlaybackCall(SimPlaybackCall::open, true);
    rig.remote.pressVoiceKey();
    rig.queue.advance(1.5);
    EXPECT_EQ(rig.defaultInput(), builtIn);
    EXPECT_EQ(rig.vm.audioPacketCount.get(), 0);
    EXPECT_FALSE(rig.vm.isMicStreaming.get());
}

TEST(MicSessionCoordinatorTest, LosingTheRemoteEndsTheSessionWithoutAClose)
{
    MicRig rig;
    rig.mic.toggleManualMic();
    rig.queue.advance(1);
    // Bluetooth going off ends the session without a "0D" write: the only write is the original
    // open.
    rig.bluetooth.setState(BleManagerState::poweredOff);
    rig.queue.advance(2);
    EXPECT_FALSE(rig.mic.hostMicActive());
    EXPECT_EQ(rig.vm.atvvState.get(), ATVVConnectionState::bluetoothOff);
    EXPECT_EQ(rig.writes(), Strings{"0C 00"});
    EXPECT_FALSE(rig.bridge.isRunning());
    EXPECT_EQ(rig.defaultInput(), builtIn);
}

TEST(MicSessionCoordinatorTest, DisablingTheBridgeEndsTheSessionAndTheNibbleOrderFollowsTheConfiguration)
{
    MicRig rig;
    rig.mic.toggleManualMic();
    rig.queue.advance(1);
    // applyConfiguration with edited reads both settings together: the session ends with one
    // close, and the decoder gets the new nibble order.
    rig.configure([](AppConfig& c) {
        c.micBridgeEnabled = false;
        c.micHighNibbleFirst = false;
    });
    rig.mic.applyConfiguration(ConfigurationChange::edited);
    EXPECT_FALSE(rig.mic.hostMicActive());
    EXPECT_FALSE(rig.decoder.highNibbleFirst);
    EXPECT_EQ(rig.writes(), (Strings{"0C 00", "0D 01"}));
    // Audio that still arrives is ignored.
    const auto packets = rig.vm.audioPacketCount.get();
    // Twenty bytes of audio sent after the bridge was disabled do not change the packet count.
    rig.remote.sendAudio(std::vector<uint8_t>(20, 0x11));
    rig.queue.runPending();
    EXPECT_EQ(rig.vm.audioPacketCount.get(), packets);
}

TEST(MicSessionCoordinatorTest, CapabilitiesPickTheCodecAndAreLogged)
{
    MicRig rig(SimATVVRemote::Options{}, false);
    // connect() is called here by the test, and the connection is then dropped so that negotiation
    // runs a second time.
    rig.connect();
    rig.bluetooth.dropConnections(rig.remote);
    rig.queue.advance(6); // the monitor reconnects and negotiates again
    EXPECT_EQ(rig.vm.atvvState.get(), ATVVConnectionState::ready);
    // The negotiated summary also appears as the latest log row.
    EXPECT_EQ(rig.vm.atvvCapsSummary.get(), "v1.0 · 16 kHz ADPCM · 帧长 120");
    ASSERT_FALSE(rig.rows().empty());
    EXPECT_EQ(rig.rows().back(), "CAPS|协商成功|v1.0 · 16 kHz ADPCM · 帧长 120");
}

TEST(MicSessionCoordinatorTest, WithAutomaticSwitchingOffTheDefaultInputIsNeverTouched)
{
    MicRig rig;
    // The length of the input history is taken before, so any switch or restore during both
    // presses would show up as extra entries.
    const size_t changesBefore = rig.audio.defaultInputHistory().size();
    rig.configure([](AppConfig& c) { c.autoSwitchDefaultInput = false; });
    rig.remote.pressVoiceKey();
    rig.queue.advance(1.5);
    rig.remote.releaseVoiceKey();
    rig.queue.runPending();
    // With switching off, no restore is scheduled after a hold.
    EXPECT_FALSE(rig.inputs.isRestoreScheduled());
    rig.remote.pressVoiceKey();
    rig.queue.advance(0.3);
    rig.remote.releaseVoiceKey();
    rig.queue.advance(20);
    EXPECT_EQ(rig.audio.defaultInputHistory().size(), changesBefore);
    EXPECT_EQ(rig.defaultInput(), builtIn);
    EXPECT_EQ(count(rig.rowCodes(), "MIC→"), 0u);
    EXPECT_EQ(count(rig.rowCodes(), "MIC←"), 0u);
    // The key's action is not delayed either.
    EXPECT_EQ(rig.buttons.front(), "down voice [04 01 02 01] @0.000");
}

TEST(MicSessionCoordinatorTest, AMicrophoneTheUserPicksMidStreamIsKept)
{
    MicRig rig;
    rig.remote.pressVoiceKey();
    rig.queue.advance(1.0);
    // A device the user picks mid-stream is kept: no restore row is logged, and the switch flag is
    // cleared.
    rig.audio.userSelectsDefaultInput(rig.devices.usbMicrophone);
    rig.queue.advance(0.5);
    rig.remote.releaseVoiceKey();
    rig.queue.advance(2);
    EXPECT_EQ(rig.defaultInput(), "USB Microphone");
    EXPECT_EQ(count(rig.rowCodes(), "MIC←"), 0u);
    EXPECT_FALSE(rig.inputs.didSwitchDefaultInputToVirtualMic());
    EXPECT_EQ(rig.vm.currentDefaultInputName.get(), "USB Microphone");
}

TEST(MicSessionCoordinatorTest, QuittingWithTheMicOpenClosesItAndRestoresTheInput)
{
    MicRig rig;
    rig.mic.toggleManualMic();
    rig.queue.advance(2);
    // shutdown works without a queue advance: the close and the restore both happen inside the
    // call, and no restore remains scheduled.
    rig.mic.shutdown();
    EXPECT_EQ(rig.writes(), (Strings{"0C 00", "0D 01"}));
    EXPECT_EQ(rig.defaultInput(), builtIn);
    EXPECT_EQ(rig.rows().back(), "MIC←|退出恢复桌面麦|Vendrel Remote Mic → MacBook Pro Microphone");
    EXPECT_FALSE(rig.inputs.isRestoreScheduled());
}

TEST(MicSessionCoordinatorTest, TimersOfAGoneCoordinatorDoNothing)
{
    MicRig rig;
    {
        // A second coordinator shares the rig's queue and parts, opens a manual session, and is
        // destroyed at the end of this block.
        MicSessionCoordinator other(rig.queue, rig.monitor, rig.bridge, rig.audio, rig.decoder, rig.vm, rig.inputs);
        other.toggleManualMic();
        rig.queue.advance(1);
    }
    // Clearing the writes drops its open, so anything written later could only come from timers it
    // left behind.
    rig.remote.clearWrites();
    rig.queue.advance(30); // its keep-alive and watchdog went with it
    EXPECT_TRUE(rig.writes().empty());
}
