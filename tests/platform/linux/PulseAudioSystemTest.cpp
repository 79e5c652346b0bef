/*
 * Runs PulseAudioSystem, the name-keyed face of the Linux audio layer, against a real PulseAudio
 * server from test::PulseRig, both directly and through SystemAudioRouter and
 * VirtualMicAudioBridge. Device ids are Pulse source and sink names. So rig.device returns ""
 * where nothing matches, and a device that comes back under its old name has its old id. Changes
 * made with pactl reach the mirrored rig.system().state() only later, so checks on them wait with
 * rig.until.
 */
#include "platform/linux/PulseAudioSystem.h"

#include "platform/linux/PulsePlaybackStream.h"

#include "voice/SystemAudioRouter.h"
#include "voice/VirtualMicAudioBridge.h"

#include "support/PulseRecorder.h"
#include "support/PulseRig.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace tovaro;
using Strings = std::vector<std::string>;

namespace {

// Name and uid of a listed device, compared as a pair so that a whole listing checks in one
// EXPECT_EQ.
struct Listed {
    std::string name;
    std::string uid;
    bool operator==(const Listed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Listed& l)
{
    return out << l.name << " (" << l.uid << ")";
}

} // namespace

TEST(PulseAudioSystemTest, SourcesAreInputsSinksOutputsAndMonitorsNoMicrophones)
{
    test::PulseRig rig;
    ASSERT_TRUE(rig.server.isRunning()) << rig.server.error();
    ASSERT_TRUE(rig.audio->isConnected());
    SystemAudioRouter router(rig.system());
    std::vector<Listed> inputs;
    for (const auto& device : router.listInputDevices()) inputs.push_back({device.name, device.uid});
    // The router lists only these two inputs; the monitors counted below stay out of its listing.
    EXPECT_EQ(inputs,
        (std::vector<Listed>{
            {"Desk Microphone", "desk_mic"}, {"Vendrel Remote Mic", PulseVirtualMicrophone::sourceName}}));
    const auto devices = router.listInputDevices();
    EXPECT_TRUE(devices[1].isBlackHole && devices[1].isVirtual) << "the virtual microphone is a loopback";

    int monitors = 0;
    // inputs() does include monitor sources but flags them, and each such id ends in ".monitor".
    for (const AudioDevice& input : rig.system().inputs()) {
        if (!input.isMonitor) continue;
        ++monitors;
        EXPECT_EQ(input.id.substr(input.id.size() - 8), ".monitor") << input.id;
    }
    EXPECT_EQ(monitors, 2) << "the speakers' and the virtual microphone sink's, listed but marked";

    const auto loopback = VirtualMicAudioBridge::findVirtualMicDevice(rig.system());
    ASSERT_TRUE(loopback);
    EXPECT_EQ(loopback->name, "Vendrel Remote Mic");
    EXPECT_EQ(loopback->sampleRate, 48000);
    // Here the loopback's id is the virtual microphone's sink name, which is the target playback
    // is opened on.
    EXPECT_EQ(loopback->id, PulseVirtualMicrophone::sinkName);
    EXPECT_NE(rig.device("Speakers", false), "");
    EXPECT_EQ(rig.device("Speakers", true), "");
    EXPECT_TRUE(rig.system().outputs()[0].isVirtual) << "a null sink is backed by no hardware";

    // openPlayback gives nullptr for an unknown name, for a source, for three channels and for a
    // rate of 0; no callback is passed because no stream should open.
    EXPECT_EQ(rig.system().openPlayback("no_such_sink", {48000, 2}, nullptr), nullptr);
    EXPECT_EQ(rig.system().openPlayback("desk_mic", {48000, 2}, nullptr), nullptr) << "a source is no output";
    EXPECT_EQ(rig.system().openPlayback(loopback->id, {48000, 3}, nullptr), nullptr);
    EXPECT_EQ(rig.system().openPlayback(loopback->id, {0, 2}, nullptr), nullptr);
}

TEST(PulseAudioSystemTest, TheBridgesStreamPlaysIntoTheSinkUntilItStops)
{
    test::PulseRig rig;
    ASSERT_TRUE(rig.server.isRunning()) << rig.server.error();
    {
        VirtualMicAudioBridge bridge(rig.system());
        ASSERT_TRUE(bridge.start());
        ASSERT_TRUE(rig.until([&] { return rig.system().state().sinkInputs.size() == 1; }));
        // "INDEX<tab>NAME<tab>..." per sink.
        const std::string sinks = rig.server.pactl({"list", "short", "sinks"}).value_or("?");
        const size_t name = sinks.find(std::string("\t") + PulseVirtualMicrophone::sinkName + "\t");
        ASSERT_NE(name, std::string::npos) << sinks;
        // Finds the start of the sink's line: just past the newline before the match, or 0 on the
        // first line. For "0\tspeakers\t…\n1\t<sinkName>\t…", index is "1".
        const size_t lineStart = sinks.rfind('\n', name) == std::string::npos ? 0 : sinks.rfind('\n', name) + 1;
        const std::string index = sinks.substr(lineStart, name - lineStart);
        const std::string inputs = rig.server.pactl({"list", "sink-inputs"}).value_or("?");
        // Each sink input's long listing has a "Sink: INDEX" line, which ties the stream to the
        // virtual microphone's sink.
        EXPECT_NE(inputs.find("Sink: " + index + "\n"), std::string::npos)
            << "into the virtual microphone's sink " << index << ": " << inputs;
        EXPECT_NE(inputs.find("float32le 2ch 48000Hz"), std::string::npos) << inputs;
        // The stream's name tells the bridge's stream apart from any other stream on the server.
        EXPECT_NE(inputs.find(PulsePlaybackStream::streamName), std::string::npos) << inputs;
    }
    // The bridge was destroyed with the block; the server's removal of its stream is awaited.
    ASSERT_TRUE(rig.until([&] { return rig.system().state().sinkInputs.empty(); }));
}

TEST(PulseAudioSystemTest, ADeviceKeepsItsIdWhenItGoesAndComesBack)
{
    test::PulseRig rig;
    ASSERT_TRUE(rig.server.isRunning()) << rig.server.error();
    const std::string desk = rig.device("Desk Microphone", true);
    // Ids are source names, so the desk microphone's id is its source_name.
    ASSERT_EQ(desk, "desk_mic");
    int changes = 0;
    rig.system().onDevicesChanged = [&] { ++changes; };

    auto module = rig.server.pactl(
        {"load-module", "module-null-source", "source_name=usb_mic", "description=USB\\ Microphone"});
    ASSERT_TRUE(module);
    // Drops the newline after the module index that pactl printed, so the index can be passed to
    // unload-module.
    module->erase(module->find_last_not_of('\n') + 1);
    ASSERT_TRUE(rig.until([&] { return rig.device("USB Microphone", true) != ""; }));
    const std::string usb = rig.device("USB Microphone", true);
    EXPECT_GT(changes, 0);

    ASSERT_TRUE(rig.server.pactl({"unload-module", *module}));
    ASSERT_TRUE(rig.until([&] { return rig.device("USB Microphone", true) == ""; }));
    // A source that is gone cannot be made the default by its old id.
    EXPECT_FALSE(rig.system().setDefaultInput(usb)) << "gone";
    ASSERT_TRUE(
        rig.server.pactl({"load-module", "module-null-source", "source_name=usb_mic", "description=USB\\ Microphone"}));
    ASSERT_TRUE(rig.until([&] { return rig.device("USB Microphone", true) != ""; }));
    // Reloaded with source_name=usb_mic, the microphone has its old id, and the desk microphone's
    // id is unchanged.
    EXPECT_EQ(rig.device("USB Microphone", true), usb);
    EXPECT_EQ(rig.device("Desk Microphone", true), desk);
}

TEST(PulseAudioSystemTest, TheDefaultInputIsSetByNameAndAChangeByTheUserArrivesOnTheMainQueue)
{
    test::PulseRig rig;
    ASSERT_TRUE(rig.server.isRunning()) << rig.server.error();
    SystemAudioRouter router(rig.system());
    std::vector<std::string> changes;
    rig.system().onDefaultInputChanged
        = [&](const std::optional<AudioDevice>& input) { changes.push_back(input ? input->description : ""); };
    const std::string desk = rig.device("Desk Microphone", true);
    const std::string vendrel = rig.device("Vendrel Remote Mic", true);

    ASSERT_EQ(rig.defaultInputName(), "Desk Microphone");
    ASSERT_TRUE(router.setDefaultInputDevice(desk));
    EXPECT_TRUE(changes.empty()) << "no change, no call";
    ASSERT_TRUE(router.setDefaultInputDevice(vendrel));
    EXPECT_EQ(router.defaultInputDevice()->name, "Vendrel Remote Mic") << "shown as soon as the server said yes";
    EXPECT_EQ(
        rig.server.pactl({"get-default-source"}).value_or(""), std::string(PulseVirtualMicrophone::sourceName) + "\n");

    rig.server.pactl({"set-default-source", "desk_mic"});
    // The change made with pactl reaches the callback only after the server reports it, so it is
    // awaited.
    ASSERT_TRUE(rig.until([&] { return rig.defaultInputName() == "Desk Microphone"; }));
    EXPECT_EQ(changes, (Strings{"Vendrel Remote Mic", "Desk Microphone"}));

    const std::string speakers = rig.device("Speakers", false);
    // An output name and an unknown name are both refused and leave the default alone.
    EXPECT_FALSE(router.setDefaultInputDevice(speakers)) << "an output is no input";
    EXPECT_FALSE(router.setDefaultInputDevice("no_such_source"));
    EXPECT_EQ(rig.defaultInputName(), "Desk Microphone");
}

TEST(PulseAudioSystemTest, ARecordingOfThisProcessIsNoneOfAnotherProcessUntilItStops)
{
    test::PulseRig rig;
    ASSERT_TRUE(rig.server.isRunning()) << rig.server.error();
    SystemAudioRouter router(rig.system());
    EXPECT_EQ(router.hasExternalRunningInputClient(), false);
    // Counts source outputs whose client is known and has this process's pid. Each stream adds its
    // bool as 0 or 1, and a stream whose client is missing from state.clients adds 0.
    const auto ownRecordings = [&] {
        size_t count = 0;
        const auto& state = rig.system().state();
        for (const auto& [index, stream] : state.sourceOutputs) {
            auto client = state.clients.find(stream.client);
            count += client != state.clients.end() && client->second.pid == getpid();
        }
        return count;
    };
    {
        // This process records, but it is not "another" process.
        test::PulseRecorder recorder(rig.server.address(), "desk_mic", 16000);
        ASSERT_TRUE(recorder.isOpen()) << recorder.error();
        ASSERT_TRUE(rig.until([&] { return ownRecordings() == 1; })) << "the server sees the recording";
        // recordings() must be an engaged, empty list: the query worked, and this process's own
        // recording is left out.
        EXPECT_EQ(rig.system().recordings(), std::vector<AudioRecording>{});
        EXPECT_EQ(router.hasExternalRunningInputClient(), false);
    }
    EXPECT_TRUE(rig.until([&] { return ownRecordings() == 0; }));
    // One source output remains after the recorder stops; the test ascribes it to the remapped
    // source.
    EXPECT_EQ(rig.system().state().sourceOutputs.size(), 1u) << "the remapped source's own, of no client";
    EXPECT_EQ(rig.system().recordings(), std::vector<AudioRecording>{});
}
