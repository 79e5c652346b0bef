// Speed of the voice path into the virtual microphone. "realtime" counters are seconds of audio
// handled per second of wall time: 100 means a hundred times faster than the audio plays.

#include "platform/sim/SimAudioSystem.h"
#include "voice/AudioRingBuffer.h"
#include "voice/VirtualMicAudioBridge.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace tovaro;

namespace {

std::vector<float> voiceLikeBlock(size_t length)
{
    std::vector<float> block(length);
    for (size_t i = 0; i < length; ++i) block[i] = 0.3f * std::sin(float(i) * 0.07f) + 0.1f * std::sin(float(i) * 0.9f);
    return block;
}

// One remote notification's worth of samples per call (20 ms), resampled to a 48 kHz device and
// queued in the ring, as the main thread does for every audio packet.
void enqueueMono(benchmark::State& state, double inputRate)
{
    SimAudioSystem sim;
    sim.addDevice(SimAudioDevice::builtInMicrophone());
    sim.addDevice(SimAudioDevice::vendrelRemoteMic());
    VirtualMicAudioBridge bridge(sim);
    if (!bridge.start()) {
        state.SkipWithError("bridge did not start");
        return;
    }
    const auto block = voiceLikeBlock(size_t(inputRate * 0.02));
    for (auto _ : state) {
        bridge.enqueueMono(block, inputRate);
        benchmark::ClobberMemory();
    }
    const double audioSeconds = double(state.iterations()) * double(block.size()) / inputRate;
    state.counters["realtime"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
    state.SetItemsProcessed(int64_t(state.iterations() * block.size()));
}

void BM_EnqueueMono16kTo48k(benchmark::State& state)
{
    enqueueMono(state, 16000);
}
void BM_EnqueueMono8kTo48k(benchmark::State& state)
{
    enqueueMono(state, 8000);
}

// The ring between the main thread and the render callback: the writer's 48 kHz block and the
// render callback's stereo read of the same number of frames.
void BM_RingWriteRead48kStereo(benchmark::State& state)
{
    const auto frames = size_t(state.range(0));
    AudioRingBuffer ring(48000);
    const auto block = voiceLikeBlock(frames);
    std::vector<float> left(frames), right(frames);
    for (auto _ : state) {
        ring.write(block);
        ring.read(left.data(), right.data(), std::ptrdiff_t(frames));
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        benchmark::ClobberMemory();
    }
    const double audioSeconds = double(state.iterations()) * double(frames) / 48000.0;
    state.counters["realtime"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
    state.SetItemsProcessed(int64_t(state.iterations() * frames));
}

// The whole path in virtual time: enqueue 20 ms at 16 kHz, then let the simulated playback stream
// pull 20 ms at 48 kHz through the render callback.
void BM_BridgeEnqueueAndRender16k(benchmark::State& state)
{
    SimAudioSystem sim;
    sim.addDevice(SimAudioDevice::builtInMicrophone());
    const auto device = sim.addDevice(SimAudioDevice::vendrelRemoteMic());
    VirtualMicAudioBridge bridge(sim);
    if (!bridge.start()) {
        state.SkipWithError("bridge did not start");
        return;
    }
    const auto block = voiceLikeBlock(320);
    double now = 0;
    for (auto _ : state) {
        bridge.enqueueMono(block, 16000);
        now += 0.02;
        sim.pump(now);
    }
    benchmark::DoNotOptimize(sim.playedOutput(device).size());
    const double audioSeconds = double(state.iterations()) * 0.02;
    state.counters["realtime"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_EnqueueMono16kTo48k);
BENCHMARK(BM_EnqueueMono8kTo48k);
BENCHMARK(BM_RingWriteRead48kStereo)->Arg(256)->Arg(512)->Arg(1024);
BENCHMARK(BM_BridgeEnqueueAndRender16k)->Iterations(5000);
