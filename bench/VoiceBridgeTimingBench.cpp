// How the audio bridge copes with Bluetooth timing. Notifications of the voice service do not
// arrive evenly: the remote's link delivers what it has recorded at each connection event, every
// 15 ms with some jitter, so they come in bursts of a few. This program plays one utterance
// through the real decoder and bridge into the simulated virtual microphone in virtual time and
// reports, as counters:
//   dryCallbacks   render callbacks between the utterance's first and last sample that played
//                  silence inside it (the recorder hears a gap)
//   dryAfter100ms  of those, the ones more than 100 ms into the utterance (past the start,
//                  where the ring has no reserve yet)
//   callbacks      render callbacks in that span
//   gapMs          milliseconds of silence those callbacks played
//   insertedSilence  the same in frames: every frame of silence between the utterance's first
//                  and last played sample, wherever it falls (a callback short by a few frames
//                  counts as much as it was short)
//   bridgeCounted  the inserted silence as the bridge itself counted it
//   latency*Ms     from a notification's arrival to its first sample's place in the played
//                  output (the render callback that took it, plus its offset in that buffer)
// The wall time of an iteration is the cost of simulating it and says nothing about the audio.
// Arguments: codec sample rate, jitter in ms (uniform ±), seed.

#include "atvv/IMAADPCMEncoder.h"
#include "core/ManualMainQueue.h"
#include "platform/sim/SimAudioSystem.h"
#include "voice/ATVVADPCMDecoder.h"
#include "voice/VirtualMicAudioBridge.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

using namespace tovaro;

namespace {

constexpr size_t samplesPerNotification = 40; // 20 bytes of ADPCM, the usual notification
constexpr double connectionInterval = 0.015;
constexpr double utteranceSeconds = 3.0;
constexpr double deviceRate = 48000;

struct Figures {
    int callbacks = 0;
    int dryCallbacks = 0;
    int dryAfterStart = 0; // of those, more than 100 ms into the utterance
    size_t insertedSilence = 0; // frames, found in the output
    uint64_t insertedSilenceCounted = 0; // frames, as the bridge counted them
    std::vector<double> latencies; // seconds, one per notification
};

// Speech-like but never exactly zero, so silence in the output can only be an underrun.
std::vector<int16_t> utterance(double rate)
{
    const size_t n = size_t(rate * utteranceSeconds);
    std::vector<int16_t> pcm(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        const double voice = 3000 * std::sin(2 * M_PI * 180 * t) + 1500 * std::sin(2 * M_PI * 720 * t + 1.0)
            + 800 * std::sin(2 * M_PI * 2100 * t);
        pcm[i] = int16_t(9000 + voice * (0.6 + 0.4 * std::sin(2 * M_PI * 3 * t)));
    }
    return pcm;
}

Figures simulate(double rate, double jitter, uint32_t seed)
{
    ManualMainQueue queue;
    SimAudioSystem audio(&queue);
    const auto devices = audio.addStandardDevices();
    VirtualMicAudioBridge bridge(audio);

    // The audio start arrives and the bridge runs before the first packet, as in the application.
    queue.advance(0.1);
    const double startedAt = queue.now();
    if (!bridge.start()) return {};
    const double streamStart = startedAt + 0.02;

    const auto pcm = utterance(rate);
    IMAADPCMEncoder encoder;
    ATVVADPCMDecoder decoder;
    const size_t notifications = pcm.size() / samplesPerNotification;
    std::vector<std::vector<uint8_t>> packets;
    std::vector<double> recordedAt; // when the remote has the notification's audio
    for (size_t k = 0; k < notifications; ++k) {
        std::span<const int16_t> block(pcm.data() + k * samplesPerNotification, samplesPerNotification);
        packets.push_back(encoder.encode(block));
        recordedAt.push_back(streamStart + double((k + 1) * samplesPerNotification) / rate);
    }

    // Connection events: every 15 ms, each moved by up to ±jitter; each delivers everything
    // recorded by then.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> shift(-jitter, jitter);
    std::vector<double> arrival(notifications, 0);
    size_t next = 0;
    for (int event = 1; next < notifications; ++event) {
        const double at = streamStart + event * connectionInterval + (jitter > 0 ? shift(random) : 0.0);
        size_t last = next;
        while (last < notifications && recordedAt[last] <= at) ++last;
        if (last == next) continue;
        queue.after(at - queue.now(), [&, first = next, last, at] {
            for (size_t k = first; k < last; ++k) {
                arrival[k] = at;
                const auto decoded = decoder.decode(packets[k], ATVVVersion::v10, 0, 1.0f);
                bridge.enqueueMono(decoded.samples, rate);
            }
        }).detach();
        next = last;
    }
    queue.advanceTo(streamStart + utteranceSeconds + 1.0);
    bridge.stop();

    // The utterance holds no exact zero, so the played output's non-zero frames are its samples
    // in order, and every zero between the first and the last of them is inserted silence. A
    // callback may begin its buffer with silence (the playout starts partway into it), so the
    // samples are found by position rather than as a run at the start of each buffer.
    const auto played = audio.loopbackInput(devices.vendrelRemoteMic, 0);
    const size_t bufferFrames = audio.ioBufferFrames();
    const size_t firstFrame = size_t(std::llround(startedAt * deviceRate));
    std::vector<size_t> positions; // device frame of each played sample, from the bridge's start
    for (size_t frame = firstFrame; frame < played.size(); ++frame) {
        if (played[frame] != 0.0f) positions.push_back(frame - firstFrame);
    }

    Figures figures;
    if (positions.empty()) return figures;
    const size_t firstCallback = positions.front() / bufferFrames;
    const size_t lastCallback = positions.back() / bufferFrames;
    std::vector<size_t> silenceIn(lastCallback + 1, 0); // inserted frames per callback
    for (size_t i = 1; i < positions.size(); ++i) {
        for (size_t frame = positions[i - 1] + 1; frame < positions[i]; ++frame) ++silenceIn[frame / bufferFrames];
    }
    for (size_t b = firstCallback; b <= lastCallback; ++b) {
        ++figures.callbacks;
        if (silenceIn[b] == 0) continue;
        ++figures.dryCallbacks;
        if (double((b - firstCallback) * bufferFrames) / deviceRate > 0.1) ++figures.dryAfterStart;
        figures.insertedSilence += silenceIn[b];
    }
    const double outputsPerInput = deviceRate / rate;
    for (size_t k = 0; k < notifications; ++k) {
        const size_t output = size_t(std::llround(double(k * samplesPerNotification) * outputsPerInput));
        if (output >= positions.size()) break;
        // Rendered at the end of its buffer's period, played at its place in that buffer.
        const size_t b = positions[output] / bufferFrames;
        const double callbackTime = startedAt + double((b + 1) * bufferFrames) / deviceRate;
        const double offset = double(positions[output] - b * bufferFrames) / deviceRate;
        figures.latencies.push_back(callbackTime + offset - arrival[k]);
    }
    figures.insertedSilenceCounted = bridge.playoutStatistics().insertedSilenceFrames;
    return figures;
}

void BluetoothTiming(benchmark::State& state)
{
    const double rate = double(state.range(0));
    const double jitter = double(state.range(1)) / 1000.0;
    const auto seed = uint32_t(state.range(2));
    Figures figures;
    for (auto _ : state) {
        figures = simulate(rate, jitter, seed);
        benchmark::DoNotOptimize(figures.callbacks);
    }
    auto& l = figures.latencies;
    std::sort(l.begin(), l.end());
    const double mean = l.empty() ? 0 : std::accumulate(l.begin(), l.end(), 0.0) / double(l.size());
    auto at = [&](double q) { return l.empty() ? 0 : l[std::min(l.size() - 1, size_t(q * double(l.size())))]; };
    state.counters["callbacks"] = figures.callbacks;
    state.counters["dryCallbacks"] = figures.dryCallbacks;
    state.counters["dryAfter100ms"] = figures.dryAfterStart;
    state.counters["gapMs"] = double(figures.insertedSilence) / deviceRate * 1000;
    state.counters["insertedSilence"] = double(figures.insertedSilence);
    state.counters["bridgeCounted"] = double(figures.insertedSilenceCounted);
    state.counters["latencyMinMs"] = (l.empty() ? 0 : l.front()) * 1000;
    state.counters["latencyMeanMs"] = mean * 1000;
    state.counters["latencyP95Ms"] = at(0.95) * 1000;
    state.counters["latencyMaxMs"] = (l.empty() ? 0 : l.back()) * 1000;
}

// 8 kHz: a 20-byte notification carries 5 ms, so a 15 ms connection event brings 2 to 4 of them.
// 16 kHz: 2.5 ms each, 4 to 8 per event. Jitter 0 is the reference of perfectly even events.
BENCHMARK(BluetoothTiming)
    ->ArgNames({"rate", "jitterMs", "seed"})
    ->Args({8000, 5, 1})
    ->Args({8000, 5, 2})
    ->Args({8000, 5, 3})
    ->Args({8000, 0, 1})
    ->Args({16000, 5, 1})
    ->Args({16000, 5, 2})
    ->Args({16000, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
