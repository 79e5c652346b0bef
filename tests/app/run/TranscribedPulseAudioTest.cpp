/*
 * Runs a SystemAudioRouter and a VirtualMicAudioBridge against a real sound server from PulseRig,
 * through a TranscribingAudioSystem, and checks the lines the ApplicationTranscriber writes. Times
 * come from rig.queue, so each advance sets the t of later lines. Repeated calls that change
 * nothing write no line, and after detach nothing more is written.
 */
#include "app/sim/ApplicationTranscriber.h"
#include "app/sim/TranscribingPorts.h"
#include "app/sim/Transcript.h"
#include "voice/SystemAudioRouter.h"
#include "voice/VirtualMicAudioBridge.h"

#include "platform/linux/support/PulseRig.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace tovaro;
using Strings = std::vector<std::string>;

namespace {

// getline drops each newline and gives no empty entry after a final one.
Strings linesOf(const std::string& text)
{
    Strings lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

} // namespace

// The transcript of a run on the real sound server: the default input, whoever changes it, and
// the bridge's stream as it starts and stops, in the lines the simulated machine writes.
TEST(TranscribedPulseAudio, TheDefaultInputAndTheBridgeShowInTheTranscript)
{
    test::PulseRig rig;
    ASSERT_TRUE(rig.server.isRunning()) << rig.server.error();
    std::ostringstream out;
    sim::Transcript transcript(out);
    sim::TranscribingAudioSystem audio(rig.system());
    sim::ApplicationTranscriber transcriber(transcript, rig.queue);
    // The transcriber gets the transcribing wrapper rather than rig.system(), and the router and
    // bridge are built on that same wrapper.
    transcriber.transcribeAudio(&audio);
    SystemAudioRouter router(audio);

    // Advancing to 1.0 first gives the first line its t of 1.000.
    rig.queue.advance(1.0);
    ASSERT_TRUE(router.setDefaultInputDevice(PulseVirtualMicrophone::sourceName));
    ASSERT_TRUE(router.setDefaultInputDevice(PulseVirtualMicrophone::sourceName)) << "no change: no line";
    {
        VirtualMicAudioBridge bridge(audio);
        rig.queue.advance(0.25);
        ASSERT_TRUE(bridge.start());
        // A second start while running and, below, a second stop while stopped add no line, as the
        // single start at 1.250 and single stop at 1.750 show.
        ASSERT_TRUE(bridge.start());
        rig.queue.advance(0.5);
        bridge.stop();
        bridge.stop();
        // Restarting at once gives a stop and a start both at 1.750; destroying the bridge while
        // it runs then writes the stop at 1.875.
        ASSERT_TRUE(bridge.start());
        rig.queue.advance(0.125);
    } // gone while it plays
    rig.queue.advance(1.0);
    // The default source is changed outside the application, and its line appears once the server
    // reports it, at 1.875 plus 1.0, that is 2.875.
    ASSERT_TRUE(rig.server.pactl({"set-default-source", "desk_mic"}));
    ASSERT_TRUE(rig.until([&] { return rig.defaultInputName() == "Desk Microphone"; }));

    // The router's change back to the virtual microphone comes after detach, so the expected list
    // ends at 2.875.
    transcriber.detach();
    ASSERT_TRUE(router.setDefaultInputDevice(PulseVirtualMicrophone::sourceName));
    EXPECT_EQ(linesOf(out.str()),
        (Strings{
            R"({"t":1.000,"defaultInput":"Vendrel Remote Mic"})",
            R"({"t":1.250,"bridge":"start:Vendrel Remote Mic"})",
            R"({"t":1.750,"bridge":"stop"})",
            R"({"t":1.750,"bridge":"start:Vendrel Remote Mic"})",
            R"({"t":1.875,"bridge":"stop"})",
            R"({"t":2.875,"defaultInput":"Desk Microphone"})",
        }));
}
