#include "platform/linux/PulsePlaybackStream.h"

#include "voice/SystemAudioRouter.h"
#include "voice/VirtualMicAudioBridge.h"

#include "support/PulseRig.h"

#include <gtest/gtest.h>

using namespace tovaro;

// The main thread starts the bridge, queues audio and stops it, over and over, while the
// libpulse loop thread asks each stream for audio and reports the server's changes; at the end
// no stream of the application is left on the server.
TEST(PulseAudioConcurrency, StartEnqueueStopWhileTheServerPullsAndReports)
{
    test::PulseRig rig;
    ASSERT_TRUE(rig.server.isRunning()) << rig.server.error();
    VirtualMicAudioBridge bridge(rig.system());
    SystemAudioRouter router(rig.system());
    std::vector<float> block(480, 0.5f);
    for (int cycle = 0; cycle < 40; ++cycle) {
        ASSERT_TRUE(bridge.start()) << "cycle " << cycle;
        for (int packet = 0; packet < 5; ++packet) bridge.enqueueMono(block, 48000);
        rig.queue.runPending();
        EXPECT_EQ(router.listInputDevices().size(), 2u);
        bridge.stop();
    }
    ASSERT_TRUE(rig.until([&] { return rig.system().state().sinkInputs.empty(); }));
    const std::string inputs = rig.server.pactl({"list", "short", "sink-inputs"}).value_or("?");
    EXPECT_EQ(inputs, "");
}

// A unit whose server dies while it plays: the loop thread drops the stream, the main thread
// stops and disposes the unit meanwhile, nothing is touched twice.
TEST(PulseAudioConcurrency, AServerThatDiesUnderARunningUnitLeavesNothingBehind)
{
    test::PulseRig rig;
    ASSERT_TRUE(rig.server.isRunning()) << rig.server.error();
    for (int round = 0; round < 3; ++round) {
        VirtualMicAudioBridge bridge(rig.system());
        ASSERT_TRUE(bridge.start()) << "round " << round;
        bridge.enqueueMono(std::vector<float>(4800, 0.25f), 48000);
        rig.server.kill();
        bridge.stop();
        ASSERT_TRUE(rig.until([&] { return !rig.audio->isConnected(); }));
        ASSERT_TRUE(rig.server.start()) << rig.server.error();
        ASSERT_TRUE(
            rig.until([&] { return rig.audio->isConnected() && rig.device("Vendrel Remote Mic", false) != ""; }));
    }
    EXPECT_TRUE(rig.system().state().sinkInputs.empty());
}
