/*
 * Runs the coreaudio-style face of the Linux audio layer, rig.hardware(), against a real
 * PulseAudio server from test::PulseRig, both directly and through SystemAudioRouter and
 * VirtualMicAudioBridge. Devices are AudioObjectIDs: rig.device(name, isInput) finds one by its
 * shown name and gives kAudioObjectUnknown when none matches. Changes are made on the server with
 * pactl and awaited with rig.until, since the client learns of them only when the server reports
 * them. Callbacks set on rig.hardware() are checked for what they carry and for their order.
 */
#include "platform/linux/PulseAudioHardware.h"

#include "platform/linux/PulseAudioOutputUnit.h"

#include "voice/AudioProperties.h"
#include "voice/SystemAudioRouter.h"
#include "voice/VirtualMicAudioBridge.h"

#include "support/PulseRecorder.h"
#include "support/PulseRig.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace tovaro;
using namespace tovaro::coreaudio;
using Strings = std::vector<std::string>;

namespace {

// Name and uid of a listed device, so a whole listing compares in one EXPECT_EQ; the defaulted ==
// compares both fields.
struct Listed {
    std::string name;
    std::string uid;
    bool operator==(const Listed&) const = default;
};

// Lets gtest print a Listed as "name (uid)" when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Listed& l)
{
    return out << l.name << " (" << l.uid << ")";
}

} // namespace

TEST(PulseAudioHardwareTest, SourcesAreInputsSinksOutputsAndMonitorsNoMicrophones)
{
    test::PulseRig rig;
    ASSERT_TRUE(rig.server.isRunning()) << rig.server.error();
    ASSERT_TRUE(rig.audio->isConnected());
    SystemAudioRouter router(rig.hardware());
    std::vector<Listed> inputs;
    for (const auto& device : router.listInputDevices()) inputs.push_back({device.name, device.uid});
    // Only these two inputs, in this order; the sinks' monitor sources are not listed as inputs.
    EXPECT_EQ(inputs,
        (std::vector<Listed>{
            {"Desk Microphone", "desk_mic"}, {"Vendrel Remote Mic", PulseVirtualMicrophone::sourceName}}));
    const auto devices = router.listInputDevices();
    EXPECT_TRUE(devices[1].isBlackHole && devices[1].isVirtual) << "the virtual microphone is a loopback";

    const auto loopback = VirtualMicAudioBridge::findBlackHoleDevice(rig.hardware());
    ASSERT_TRUE(loopback);
    EXPECT_EQ(loopback->name, "Vendrel Remote Mic");
    EXPECT_EQ(loopback->sampleRate, 48000);
    // sinkDevice maps the loopback's id to the Pulse sink behind it.
    EXPECT_EQ(rig.hardware().sinkDevice(loopback->id)->name, PulseVirtualMicrophone::sinkName);
    EXPECT_NE(rig.device("Speakers", false), kAudioObjectUnknown);
    // Speakers exist only as an output, so an input lookup for them finds nothing.
    EXPECT_EQ(rig.device("Speakers", true), kAudioObjectUnknown);

    const auto name = AudioProperties::stringValue(
        rig.hardware(), kAudioObjectSystemObject, AudioProperties::address(kAudioObjectPropertyName));
    // rfind(prefix, 0) == 0 tests that the name begins with "pulseaudio"; a missing name becomes
    // "" and fails.
    EXPECT_EQ(name.value_or("").rfind("pulseaudio", 0), 0u);
    // An id that names no object gives nullopt.
    EXPECT_EQ(AudioProperties::stringValue(rig.hardware(), 999, AudioProperties::address(kAudioObjectPropertyName)),
        std::nullopt);
    // Writing the nominal sample rate is refused; the eight zero bytes give the call a
    // Float64-sized payload.
    EXPECT_EQ(rig.hardware().setPropertyData(loopback->id,
                  AudioProperties::address(kAudioDevicePropertyNominalSampleRate), std::vector<uint8_t>(8, 0)),
        kAudioHardwareUnsupportedOperationError);
}

TEST(PulseAudioHardwareTest, TheBridgesUnitPlaysIntoTheSinkAndSaysWhenItRuns)
{
    test::PulseRig rig;
    ASSERT_TRUE(rig.server.isRunning()) << rig.server.error();
    std::vector<std::string> running;
    // Records each report as "start:ID" or "stop:ID", so both the order and the device are
    // checked.
    rig.hardware().onOutputUnitRunningChanged
        = [&](AudioObjectID device, bool on) { running.push_back((on ? "start:" : "stop:") + std::to_string(device)); };
    const AudioObjectID sink = rig.device("Vendrel Remote Mic", false);
    {
        VirtualMicAudioBridge bridge(rig.hardware());
        ASSERT_TRUE(bridge.start());
        // The stream reaches the server only after start returns, hence the wait.
        ASSERT_TRUE(rig.until([&] { return rig.hardware().state().sinkInputs.size() == 1; }));
        // "INDEX<tab>NAME<tab>..." per sink.
        const std::string sinks = rig.server.pactl({"list", "short", "sinks"}).value_or("?");
        const size_t name = sinks.find(std::string("\t") + PulseVirtualMicrophone::sinkName + "\t");
        ASSERT_NE(name, std::string::npos) << sinks;
        // Finds the start of the line holding the sink: just past the preceding newline, or 0 on
        // the first line. For "0\tspeakers\t…\n1\t<sinkName>\t…", index becomes "1".
        const size_t lineStart = sinks.rfind('\n', name) == std::string::npos ? 0 : sinks.rfind('\n', name) + 1;
        const std::string index = sinks.substr(lineStart, name - lineStart);
        const std::string inputs = rig.server.pactl({"list", "sink-inputs"}).value_or("?");
        // The long listing names each sink input's target as "Sink: INDEX", which ties the stream
        // to the virtual microphone's sink.
        EXPECT_NE(inputs.find("Sink: " + index + "\n"), std::string::npos)
            << "into the virtual microphone's sink " << index << ": " << inputs;
        EXPECT_NE(inputs.find("float32le 2ch 48000Hz"), std::string::npos) << inputs;
        EXPECT_NE(inputs.find(PulseAudioOutputUnit::streamName), std::string::npos) << inputs;
    }
    // Destroying the bridge at the end of the block reports exactly one stop, for the same sink id
    // as the start.
    EXPECT_EQ(running, (Strings{"start:" + std::to_string(sink), "stop:" + std::to_string(sink)}));
    ASSERT_TRUE(rig.until([&] { return rig.hardware().state().sinkInputs.empty(); }));
}

TEST(PulseAudioHardwareTest, ADeviceKeepsItsIdWhenItGoesAndComesBack)
{
    test::PulseRig rig;
    ASSERT_TRUE(rig.server.isRunning()) << rig.server.error();
    const AudioObjectID desk = rig.device("Desk Microphone", true);
    ASSERT_NE(desk, kAudioObjectUnknown);
    int changes = 0;
    rig.hardware().onDevicesChanged = [&] { ++changes; };

    auto module = rig.server.pactl(
        {"load-module", "module-null-source", "source_name=usb_mic", "description=USB\\ Microphone"});
    ASSERT_TRUE(module);
    // load-module prints the module index followed by a newline; trimming the trailing newlines
    // leaves an index that unload-module accepts.
    module->erase(module->find_last_not_of('\n') + 1);
    ASSERT_TRUE(rig.until([&] { return rig.device("USB Microphone", true) != kAudioObjectUnknown; }));
    const AudioObjectID usb = rig.device("USB Microphone", true);
    EXPECT_GT(changes, 0);

    ASSERT_TRUE(rig.server.pactl({"unload-module", *module}));
    ASSERT_TRUE(rig.until([&] { return rig.device("USB Microphone", true) == kAudioObjectUnknown; }));
    // The removed device's id no longer answers property queries.
    EXPECT_EQ(rig.hardware().propertyDataSize(usb, AudioProperties::address(kAudioObjectPropertyName)), std::nullopt);
    ASSERT_TRUE(
        rig.server.pactl({"load-module", "module-null-source", "source_name=usb_mic", "description=USB\\ Microphone"}));
    ASSERT_TRUE(rig.until([&] { return rig.device("USB Microphone", true) != kAudioObjectUnknown; }));
    // Reloaded under the same source name, the device gets its old id back, and the desk
    // microphone's id has not moved.
    EXPECT_EQ(rig.device("USB Microphone", true), usb);
    EXPECT_EQ(rig.device("Desk Microphone", true), desk);
}

TEST(PulseAudioHardwareTest, TheDefaultInputIsSetByNameAndAChangeByTheUserArrivesOnTheMainQueue)
{
    test::PulseRig rig;
    ASSERT_TRUE(rig.server.isRunning()) << rig.server.error();
    SystemAudioRouter router(rig.hardware());
    std::vector<std::string> changes;
    rig.hardware().onDefaultInputChanged = [&](AudioObjectID, const std::string& name) { changes.push_back(name); };
    const AudioObjectID desk = rig.device("Desk Microphone", true);
    const AudioObjectID vendrel = rig.device("Vendrel Remote Mic", true);

    ASSERT_EQ(rig.defaultInputName(), "Desk Microphone");
    // Setting the input that is already the default succeeds and fires no callback.
    ASSERT_TRUE(router.setDefaultInputDevice(desk));
    EXPECT_TRUE(changes.empty()) << "no change, no call";
    ASSERT_TRUE(router.setDefaultInputDevice(vendrel));
    EXPECT_EQ(router.defaultInputDevice()->name, "Vendrel Remote Mic") << "shown as soon as the server said yes";
    EXPECT_EQ(
        rig.server.pactl({"get-default-source"}).value_or(""), std::string(PulseVirtualMicrophone::sourceName) + "\n");

    // A change made outside the application reaches onDefaultInputChanged only after the server
    // reports it; both changes are then listed in order.
    rig.server.pactl({"set-default-source", "desk_mic"});
    ASSERT_TRUE(rig.until([&] { return rig.defaultInputName() == "Desk Microphone"; }));
    EXPECT_EQ(changes, (Strings{"Vendrel Remote Mic", "Desk Microphone"}));

    const AudioObjectID speakers = rig.device("Speakers", false);
    // An output id and an unknown id are both refused, and the default stays as it was.
    EXPECT_FALSE(router.setDefaultInputDevice(speakers)) << "an output is no input";
    EXPECT_FALSE(router.setDefaultInputDevice(4711));
    EXPECT_EQ(rig.defaultInputName(), "Desk Microphone");
}

TEST(PulseAudioHardwareTest, ARecordingClientIsAProcessThatRunsInputUntilItStops)
{
    test::PulseRig rig;
    ASSERT_TRUE(rig.server.isRunning()) << rig.server.error();
    SystemAudioRouter router(rig.hardware());
    EXPECT_EQ(router.hasExternalRunningInputClient(), false);
    {
        // This process records, but it is not "another" process.
        test::PulseRecorder recorder(rig.server.address(), "desk_mic", 16000);
        ASSERT_TRUE(recorder.isOpen()) << recorder.error();
        // With getpid() + 1 as the argument, this process's own recording counts as running input;
        // without an argument the call still says false.
        ASSERT_TRUE(rig.until([&] { return router.hasExternalRunningInputClient(getpid() + 1) == true; }))
            << "seen as a recording process";
        EXPECT_EQ(router.hasExternalRunningInputClient(), false);
        // The recorder shows as one process object, and that object carries this process's PID.
        const auto processes = AudioProperties::ids(rig.hardware(), kAudioHardwarePropertyProcessObjectList)
                                   .value_or(std::vector<AudioObjectID>{});
        ASSERT_EQ(processes.size(), 1u);
        EXPECT_EQ(AudioProperties::int32Value(
                      rig.hardware(), processes[0], AudioProperties::address(kAudioProcessPropertyPID)),
            getpid());
    }
    EXPECT_TRUE(rig.until([&] { return router.hasExternalRunningInputClient(getpid() + 1) == false; }));
    // One source output outlives the recorder; the test ascribes it to the remapped source, not to
    // a client.
    EXPECT_EQ(rig.hardware().state().sourceOutputs.size(), 1u) << "the remapped source's own, of no client";
}
