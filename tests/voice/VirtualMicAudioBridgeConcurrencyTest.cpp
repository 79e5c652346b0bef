#include "voice/VirtualMicAudioBridge.h"

#include "platform/sim/SimAudioSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace tovaro;

// The main thread starts the bridge, queues a counting sequence and stops it, over and over,
// while each running unit pulls the render callback on a real thread of its own. What the
// render threads play must be the sequence in order, each buffer one run of consecutive values
// with only silence around it, identical on both channels; and nothing may touch a ring after its
// bridge has stopped (the sanitizers watch for that).
TEST(VirtualMicAudioBridgeConcurrency, StartEnqueueStopWhileTheRenderThreadPulls)
{
    SimAudioSystem sim;
    sim.setIoBufferFrames(256);
    sim.setRenderOnRealTimeThread(true);
    sim.addDevice(SimAudioDevice::builtInMicrophone());
    sim.addDevice(SimAudioDevice::vendrelRemoteMic());

    // Touched only by render threads; one runs at a time and stop() joins it.
    float lastPlayed = 0;
    std::atomic<size_t> buffers{0}; // also read by the main thread, to wait for the renderer
    size_t audibleBuffers = 0;
    std::string failure;
    sim.onRealTimeRender = [&](std::span<const float> left, std::span<const float> right) {
        ++buffers;
        const auto fail = [&](const std::string& what) {
            if (failure.empty()) failure = what + " in buffer " + std::to_string(buffers.load());
        };
        if (!std::equal(left.begin(), left.end(), right.begin(), right.end())) fail("channels differ");
        // Silence where a playout starts partway into the buffer, the run, silence where it ends.
        const auto sound = std::find_if(left.begin(), left.end(), [](float s) { return s != 0.0f; });
        const auto silence = std::find(sound, left.end(), 0.0f);
        if (!std::all_of(silence, left.end(), [](float s) { return s == 0.0f; })) fail("sound after silence");
        if (sound == left.end()) return;
        ++audibleBuffers;
        if (*sound <= lastPlayed) fail("played out of order");
        for (auto it = sound + 1; it != silence; ++it) {
            if (*it != *(it - 1) + 1) fail("not consecutive");
        }
        lastPlayed = *(silence - 1);
    };

    VirtualMicAudioBridge bridge(sim);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
    float next = 1;
    std::vector<float> block(160);
    int cycles = 0;
    for (; cycles < 300 && std::chrono::steady_clock::now() < deadline; ++cycles) {
        ASSERT_TRUE(bridge.start());
        for (int packet = 0; packet < 20 && next < 15'000'000; ++packet) {
            for (float& sample : block) sample = next++;
            bridge.enqueueMono(block, 48000);
            EXPECT_TRUE(bridge.isRunning());
            // Let the renderer take at least one buffer before the next packet.
            const size_t seen = buffers.load();
            while (buffers.load() == seen && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        }
        bridge.stop();
    }
    bridge.stop();

    EXPECT_EQ(failure, "");
    EXPECT_GT(buffers, 0u);
    EXPECT_GT(audibleBuffers, 0u);
    EXPECT_LT(lastPlayed, next);
    EXPECT_EQ(sim.livePlaybackStreams(), 0u);
    RecordProperty("cycles", std::to_string(cycles));
    RecordProperty("buffers", std::to_string(buffers));
    RecordProperty("audibleBuffers", std::to_string(audibleBuffers));
}
