#include "app/DefaultInputSwitcher.h"
#include "app/MicInputIdleTracker.h"
#include "model/AppConfig.h"
#include "platform/linux/LinuxAudioTexts.h"
#include "platform/sim/SimLoginItem.h"
#include "platform/sim/SimUserDefaults.h"
#include "platform/sim/SimWallClock.h"
#include "ui/RemoteBarViewModel.h"
#include "voice/SystemAudioRouter.h"
#include "voice/VirtualMicAudioBridge.h"

#include "support/PulseRecorder.h"
#include "support/PulseRig.h"
#include "support/Sanitizers.h"
#include "support/SpokenNotifications.h"

#include <gtest/gtest.h>

using namespace tovaro;
using Strings = std::vector<std::string>;

namespace {

// The speech comes through nearly unchanged; under a sanitizer, whose slowness may cost the
// server its deadlines, it must still be plainly there (a broken path correlates near zero).
constexpr double minimumPieces = test::underSanitizer ? 0.5 : 0.9;

// The application's voice side on the real server: the view model, default-input switching and
// the bridge, wired as the application wires them.
struct SessionRig : test::PulseRig {
    SessionRig()
    {
        if (!audio) return;
        audio->onRow = [this](const AudioBackendRow& row) { rows.push_back(row.code + "|" + row.event); };
        inputs = std::make_unique<DefaultInputSwitcher>(queue, system(), vm, dir / "VendrelVirtualMic.driver");
        inputs->setDeviceHints(AudioDeviceHints::linuxDesktop());
        bridge = std::make_unique<VirtualMicAudioBridge>(
            system(), PlayoutReserve::Settings{}, AudioDeviceHints::linuxDesktop().loopback);
    }
    ~SessionRig()
    {
        bridge.reset();
        inputs.reset();
    }

    // Speaks the fixture into the bridge at the pace the recorder's reads set (10 ms at a time),
    // then records `tail` seconds more; what the recorder heard.
    std::vector<float> speakAndRecord(test::PulseRecorder& recorder, double tail = 0.4)
    {
        const auto blocks = test::spokenNotifications(speech);
        std::vector<float> heard;
        const size_t step = recorder.rate() / 100;
        const size_t tailReads = size_t(tail * 100);
        for (size_t next = 0, extra = 0; next < blocks.size() || extra < tailReads;) {
            const auto part = recorder.read(step);
            if (part.empty()) break;
            heard.insert(heard.end(), part.begin(), part.end());
            for (int i = 0; i < 4 && next < blocks.size(); ++i) bridge->enqueueMono(blocks[next++], 16000);
            if (next >= blocks.size()) ++extra;
            queue.runPending();
        }
        return heard;
    }
    // What a recorder heard of the speech. Real-time audio on a starved machine (the server or
    // the bridge reports an underrun) may lose pieces whatever the code does, so an attempt the
    // machine could not keep up with is made again, up to three in all; a path that is broken
    // never correlates, however often it is tried.
    struct Heard {
        double pieces = 0;
        double whole = 0;
        size_t lag = 0;
        uint64_t serverUnderruns = 0;
        uint64_t bridgeUnderruns = 0;
        int attempts = 0;
    };
    Heard listen(test::PulseRecorder& recorder)
    {
        Heard best;
        for (int attempt = 1; attempt <= 3; ++attempt) {
            const uint64_t serverBefore = system().outputUnderruns();
            const uint64_t bridgeBefore = bridge->playoutStatistics().underruns;
            const auto heard = speakAndRecord(recorder);
            Heard now;
            now.whole = test::bestCorrelation(speech, heard, 16000 / 2, &now.lag);
            now.pieces = test::piecewiseCorrelation(speech, heard, 16000 / 2, 16000 / 10);
            now.serverUnderruns = system().outputUnderruns() - serverBefore;
            now.bridgeUnderruns = bridge->playoutStatistics().underruns - bridgeBefore;
            now.attempts = attempt;
            if (attempt == 1 || now.pieces > best.pieces) best = now;
            const bool starved = now.serverUnderruns > 0 || now.bridgeUnderruns > 0;
            if (now.pieces > 0.9 || !starved) break;
        }
        return best;
    }
    void selectDefault(const std::string& source, const std::string& name)
    {
        ASSERT_TRUE(server.pactl({"set-default-source", source}));
        ASSERT_TRUE(until([&] { return defaultInputName() == name; }));
    }

    const std::vector<int16_t> speech = test::speech16k();
    sim::SimUserDefaults defaults;
    sim::SimLoginItem loginItem;
    sim::SimWallClock wallClock{queue.clock(), WallTime{}};
    RemoteBarViewModel vm{AppConfig::defaultConfig(), defaults, loginItem, wallClock};
    std::unique_ptr<DefaultInputSwitcher> inputs;
    std::unique_ptr<VirtualMicAudioBridge> bridge;
    Strings rows;
};

} // namespace

// A session as push-to-talk runs it: the default input moves to the virtual microphone, a
// recording application that opens the default input hears the remote's speech, and the
// default goes back to the desk microphone at the end.
TEST(PulseVoiceSessionTest, ARecorderOnTheDefaultInputHearsTheSpeechAndTheDefaultComesBack)
{
    SessionRig rig;
    ASSERT_TRUE(rig.server.isRunning()) << rig.server.error();
    rig.selectDefault("desk_mic", "Desk Microphone");

    EXPECT_TRUE(rig.inputs->switchDefaultInputToVirtualMic("语音键切至虚拟麦"));
    EXPECT_EQ(rig.defaultInputName(), "Vendrel Remote Mic");
    EXPECT_EQ(
        rig.server.pactl({"get-default-source"}).value_or(""), std::string(PulseVirtualMicrophone::sourceName) + "\n");
    ASSERT_TRUE(rig.bridge->start());
    EXPECT_EQ(rig.bridge->targetDeviceName(), "Vendrel Remote Mic");
    {
        test::PulseRecorder recorder(rig.server.address(), "", 16000); // the default input
        ASSERT_TRUE(recorder.isOpen()) << recorder.error();
        const auto heard = rig.listen(recorder);
        EXPECT_GT(heard.pieces, minimumPieces)
            << "lag " << heard.lag << ", whole " << heard.whole << ", server underruns " << heard.serverUnderruns
            << ", attempts " << heard.attempts;
        // Gaps of the bridge's own making count only where the machine kept up with real time.
        if (heard.serverUnderruns == 0) {
            EXPECT_EQ(heard.bridgeUnderruns, 0u);
        }
        RecordProperty("correlation", std::to_string(heard.whole));
        RecordProperty("piecewise", std::to_string(heard.pieces));
        RecordProperty("lagMs", std::to_string(double(heard.lag) / 16.0));
        RecordProperty("serverUnderruns", std::to_string(heard.serverUnderruns));
        RecordProperty("attempts", std::to_string(heard.attempts));
    }
    rig.bridge->stop();

    rig.inputs->restoreFallbackInputDevice("停麦恢复桌面麦");
    EXPECT_EQ(rig.defaultInputName(), "Desk Microphone");
    EXPECT_EQ(rig.server.pactl({"get-default-source"}).value_or(""), "desk_mic\n");
    Strings logged;
    for (const auto& row : rig.vm.logs.get()) logged.insert(logged.begin(), row.code + "|" + row.actionSummary);
    EXPECT_EQ(
        logged, (Strings{"MIC→|Desk Microphone → Vendrel Remote Mic", "MIC←|Vendrel Remote Mic → Desk Microphone"}));
}

TEST(PulseVoiceSessionTest, AMicrophoneTheUserChoseDuringTheSessionIsKept)
{
    SessionRig rig;
    ASSERT_TRUE(rig.server.isRunning()) << rig.server.error();
    ASSERT_TRUE(rig.server.pactl(
        {"load-module", "module-null-source", "source_name=headset", "description=Headset\\ Microphone"}));
    ASSERT_TRUE(rig.until([&] { return rig.device("Headset Microphone", true) != ""; }));
    rig.selectDefault("desk_mic", "Desk Microphone");

    ASSERT_TRUE(rig.inputs->switchDefaultInputToVirtualMic("语音键切至虚拟麦"));
    rig.selectDefault("headset", "Headset Microphone");
    rig.inputs->restoreFallbackInputDevice("停麦恢复桌面麦");
    EXPECT_EQ(rig.defaultInputName(), "Headset Microphone");
    EXPECT_EQ(rig.server.pactl({"get-default-source"}).value_or(""), "headset\n");
}

// A desk that records what its speakers play: the default input is a sink's monitor, which
// comes back after the session like a microphone would, and is named wherever it shows.
TEST(PulseVoiceSessionTest, AMonitorThatWasTheDefaultInputComesBackAndOneThatVanishedGivesWay)
{
    SessionRig rig;
    ASSERT_TRUE(rig.server.isRunning()) << rig.server.error();
    rig.selectDefault("speakers.monitor", "Monitor of Speakers");
    rig.inputs->refreshAudioInputState();
    EXPECT_EQ(rig.vm.currentDefaultInputName.get(), "Monitor of Speakers");

    ASSERT_TRUE(rig.inputs->switchDefaultInputToVirtualMic("语音键切至虚拟麦"));
    EXPECT_EQ(
        rig.server.pactl({"get-default-source"}).value_or(""), std::string(PulseVirtualMicrophone::sourceName) + "\n");
    rig.inputs->restoreFallbackInputDevice("停麦恢复桌面麦");
    EXPECT_EQ(rig.server.pactl({"get-default-source"}).value_or(""), "speakers.monitor\n");
    EXPECT_EQ(rig.vm.currentDefaultInputName.get(), "Monitor of Speakers");
    Strings logged;
    for (const auto& row : rig.vm.logs.get()) logged.insert(logged.begin(), row.code + "|" + row.actionSummary);
    EXPECT_EQ(logged,
        (Strings{"MIC→|Monitor of Speakers → Vendrel Remote Mic", "MIC←|Vendrel Remote Mic → Monitor of Speakers"}));

    // The television's sink goes away during the session: its monitor with it.
    auto module = rig.server.pactl(
        {"load-module", "module-null-sink", "sink_name=tv", "sink_properties=device.description=Television"});
    ASSERT_TRUE(module);
    module->erase(module->find_last_not_of('\n') + 1);
    ASSERT_TRUE(rig.until([&] { return rig.device("Monitor of Television", true) != ""; }));
    rig.selectDefault("tv.monitor", "Monitor of Television");
    ASSERT_TRUE(rig.inputs->switchDefaultInputToVirtualMic("语音键切至虚拟麦"));
    ASSERT_TRUE(rig.server.pactl({"unload-module", *module}));
    ASSERT_TRUE(rig.until([&] { return rig.device("Monitor of Television", true) == ""; }));
    rig.inputs->restoreFallbackInputDevice("停麦恢复桌面麦");
    EXPECT_EQ(rig.server.pactl({"get-default-source"}).value_or(""), "desk_mic\n")
        << "the first microphone, not the speakers' monitor";
    EXPECT_EQ(rig.vm.currentDefaultInputName.get(), "Desk Microphone");
}

// "Another process records" as the idle tracker asks it, with parecord as that process.
TEST(PulseVoiceSessionTest, TheIdleTrackerSeesARecordingApplicationStartAndStop)
{
    SessionRig rig;
    ASSERT_TRUE(rig.server.isRunning()) << rig.server.error();
    SystemAudioRouter router(rig.system());
    MicInputIdleTracker tracker;
    tracker.begin(rig.queue.now(), true);
    EXPECT_EQ(tracker.update(router.hasExternalRunningInputClient(), rig.queue.now()), std::nullopt);

    auto recorder = ChildProcess::spawn("/usr/bin/env",
        {"-i", "PULSE_SERVER=" + rig.server.address(), "HOME=" + rig.dir.path().string(), "parecord", "--raw", "-d",
            PulseVirtualMicrophone::sourceName, "/dev/null"},
        ChildProcess::Options{});
    ASSERT_TRUE(recorder);
    ASSERT_TRUE(rig.until([&] { return router.hasExternalRunningInputClient() == true; }));
    const auto recordings = rig.system().recordings().value_or(std::vector<AudioRecording>{});
    ASSERT_EQ(recordings.size(), 1u);
    EXPECT_EQ(recordings[0].processId, recorder->pid());
    EXPECT_EQ(recordings[0].input, PulseVirtualMicrophone::sourceName);
    EXPECT_EQ(tracker.update(router.hasExternalRunningInputClient(), rig.queue.now()), std::nullopt);
    EXPECT_TRUE(tracker.sawActiveClient);

    recorder->terminate(5.0);
    ASSERT_TRUE(rig.until([&] { return router.hasExternalRunningInputClient() == false; }));
    EXPECT_EQ(tracker.update(router.hasExternalRunningInputClient(), rig.queue.now()), std::nullopt);
    rig.queue.advance(1.0);
    EXPECT_EQ(
        tracker.update(router.hasExternalRunningInputClient(), rig.queue.now()), MicIdleStopReason::clientStopped);
}

// The server dies in the middle of a session and comes back: rows say so, the virtual
// microphone is there again, the bridge plays into it with one stream, and a new recording hears
// the speech.
TEST(PulseVoiceSessionTest, AServerRestartDuringASessionLeavesAWorkingMicrophone)
{
    SessionRig rig;
    ASSERT_TRUE(rig.server.isRunning()) << rig.server.error();
    ASSERT_TRUE(rig.bridge->start());
    ASSERT_TRUE(rig.until([&] { return rig.system().state().sinkInputs.size() == 1; }));

    rig.server.kill();
    ASSERT_TRUE(rig.until([&] { return !rig.audio->isConnected(); }));
    rig.bridge->enqueueMono(std::vector<float>(480, 0.25f), 16000); // the remote keeps talking meanwhile
    ASSERT_TRUE(rig.server.start()) << rig.server.error();
    ASSERT_TRUE(rig.until([&] {
        return rig.audio->isConnected() && rig.system().state().sinkInputs.size() == 1
            && rig.device("Vendrel Remote Mic", true) != "";
    }));
    EXPECT_EQ(rig.rows,
        (Strings{std::string(linuxAudioTexts::codeLost) + "|" + std::string(linuxAudioTexts::serverLost),
            std::string(linuxAudioTexts::codeBack) + "|" + std::string(linuxAudioTexts::serverBack)}));
    EXPECT_TRUE(rig.bridge->isRunning());

    test::PulseRecorder recorder(rig.server.address(), PulseVirtualMicrophone::sourceName, 16000);
    ASSERT_TRUE(recorder.isOpen()) << recorder.error();
    const auto heard = rig.listen(recorder);
    EXPECT_GT(heard.pieces, minimumPieces) << "lag " << heard.lag << ", whole " << heard.whole << ", server underruns "
                                           << heard.serverUnderruns << ", attempts " << heard.attempts;
    RecordProperty("correlation", std::to_string(heard.whole));
    RecordProperty("piecewise", std::to_string(heard.pieces));
    RecordProperty("serverUnderruns", std::to_string(heard.serverUnderruns));
    RecordProperty("lagMs", std::to_string(double(heard.lag) / 16.0));
    RecordProperty("underruns", std::to_string(heard.bridgeUnderruns));
    RecordProperty("attempts", std::to_string(heard.attempts));
    EXPECT_EQ(rig.system().state().sinkInputs.size(), 1u) << "one stream of the bridge, none left over";
    const std::string inputs = rig.server.pactl({"list", "short", "sink-inputs"}).value_or("?");
    EXPECT_EQ(std::count(inputs.begin(), inputs.end(), '\n'), 1) << inputs;
}
