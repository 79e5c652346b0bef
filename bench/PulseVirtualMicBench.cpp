// The virtual microphone on a real sound server: how long after a voice notification arrives
// its audio can be read at the virtual microphone's source, and whether anything runs dry.
// The program starts a PulseAudio server of its own (a temporary folder, a private socket),
// makes the application's sound side on it (the virtual microphone, the bridge and its output
// unit), and records the virtual microphone's source with a client of its own, 2 ms at a time.
// A feeder thread plays the remote: the notifications of a 3 s utterance arrive in bursts at
// Bluetooth connection events, every 15 ms moved by up to ±jitter, each bringing everything
// recorded by then (as the timing bench of the bridge does, but in real time). Reports:
//   latencyP50Ms, latencyP95Ms, latencyMaxMs  from a notification's arrival (its hand-over to
//                  the bridge) to the moment its first sample had been read at the source
//   insertedSilence  frames of silence the bridge played inside the utterance
//   bridgeUnderruns  gaps inside the utterance (the bridge's ring ran dry)
//   serverUnderruns  underruns the server reported on the bridge's stream during the utterance
//   measured       the share of notifications whose first sample was found in the recording
// The utterance never holds a zero, and at 48 kHz the server passes the bridge's samples through
// unchanged, so each notification's first sample is found by its value at its place after the
// first sound (or, after an underrun of the stream, a little later). Arguments: codec sample rate, jitter in ms
// (uniform ±), seed. Wall time says nothing.

#include "platform/linux/LinuxAudioBackend.h"
#include "voice/VirtualMicAudioBridge.h"

#include "platform/linux/support/PrivatePulseServer.h"
#include "platform/linux/support/PulseRecorder.h"
#include "support/WaitableManualQueue.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

using namespace tovaro;
using MonotonicTime = std::chrono::steady_clock;

namespace {

constexpr size_t samplesPerNotification = 40;
constexpr double connectionInterval = 0.015;
constexpr double utteranceSeconds = 3.0;
constexpr size_t readFrames = 96; // 2 ms at 48 kHz

struct Figures {
    std::vector<double> latencies; // seconds
    uint64_t insertedSilence = 0;
    uint64_t bridgeUnderruns = 0;
    uint64_t serverUnderruns = 0;
    size_t notifications = 0;
    bool ok = false;
};

std::vector<float> utterance(double rate)
{
    const size_t n = size_t(rate * utteranceSeconds);
    std::vector<float> samples(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        const double voice = 3000 * std::sin(2 * M_PI * 180 * t) + 1500 * std::sin(2 * M_PI * 720 * t + 1.0);
        samples[i] = float((9000 + voice * (0.6 + 0.4 * std::sin(2 * M_PI * 3 * t))) / 32768.0);
    }
    return samples;
}

Figures measure(double rate, double jitter, uint32_t seed)
{
    Figures figures;
    test::PrivatePulseServer server;
    if (!server.isRunning()) return figures;
    test::WaitableManualQueue queue;
    test::TempDir config;
    PulseAudioSettings settings;
    settings.server = server.address();
    settings.startTimeoutSeconds = 5;
    settings.dropIn.configHome = config.path();
    LinuxAudio audio(queue, settings);
    if (!audio.isVirtualMicReady()) return figures;
    VirtualMicAudioBridge bridge(audio.system());
    if (!bridge.start()) return figures;
    test::PulseRecorder recorder(server.address(), PulseVirtualMicrophone::sourceName, 48000);
    if (!recorder.isOpen()) return figures;

    const auto pcm = utterance(rate);
    const size_t notifications = pcm.size() / samplesPerNotification;
    std::vector<MonotonicTime::time_point> arrival(notifications);
    const auto streamStart = MonotonicTime::now() + std::chrono::milliseconds(200);
    const auto at = [&](double seconds) {
        return streamStart
            + std::chrono::duration_cast<MonotonicTime::duration>(std::chrono::duration<double>(seconds));
    };

    // The recorder: what it read, and when each read came back.
    std::vector<float> heard;
    std::vector<MonotonicTime::time_point> readAt; // per read of readFrames
    std::atomic<bool> recording{true};
    std::atomic<uint64_t> underrunsAtStart{0};
    std::thread recorderThread([&] {
        while (recording.load()) {
            const auto part = recorder.read(readFrames);
            if (part.empty()) break;
            readAt.push_back(MonotonicTime::now());
            heard.insert(heard.end(), part.begin(), part.end());
        }
    });

    std::mt19937 random(seed);
    std::uniform_real_distribution<double> shift(-jitter, jitter);
    size_t next = 0;
    for (int event = 1; next < notifications; ++event) {
        const double when = event * connectionInterval + (jitter > 0 ? shift(random) : 0.0);
        size_t last = next;
        while (last < notifications && double((last + 1) * samplesPerNotification) / rate <= when) ++last;
        if (last == next) continue;
        std::this_thread::sleep_until(at(when));
        if (next == 0) underrunsAtStart = audio.system().outputUnderruns();
        for (size_t k = next; k < last; ++k) {
            arrival[k] = MonotonicTime::now();
            bridge.enqueueMono(
                std::span<const float>(pcm.data() + k * samplesPerNotification, samplesPerNotification), rate);
        }
        next = last;
    }
    const uint64_t serverUnderrunsInside = audio.system().outputUnderruns() - underrunsAtStart;
    std::this_thread::sleep_until(at(utteranceSeconds + 0.3));
    recording = false;
    recorderThread.join();
    const auto statistics = bridge.playoutStatistics();
    bridge.stop();

    const auto first = std::find_if(heard.begin(), heard.end(), [](float s) { return s != 0.0f; });
    if (first == heard.end()) return figures;
    const size_t origin = size_t(first - heard.begin());
    const size_t outputsPerInput = size_t(std::lround(48000 / rate));
    // A notification's first sample and the next one, exactly where the recording has them. An
    // underrun of the stream shifts everything after it: the search starts where the previous
    // notification was found and looks up to 50 ms further.
    const auto matches = [&](size_t index, size_t k) {
        const float a = pcm[k * samplesPerNotification], b = pcm[k * samplesPerNotification + 1];
        return std::abs(heard[index] - a) < 1e-4f && std::abs(heard[index + outputsPerInput] - b) < 1e-4f;
    };
    size_t offset = 0;
    for (size_t k = 0; k < notifications; ++k) {
        const size_t expected = origin + k * samplesPerNotification * outputsPerInput + offset;
        size_t index = expected;
        while (index + outputsPerInput < heard.size() && index < expected + 2400 && !matches(index, k)) ++index;
        if (index + outputsPerInput >= heard.size() || index >= expected + 2400) continue;
        offset = index - origin - k * samplesPerNotification * outputsPerInput;
        const auto readable = readAt[index / readFrames];
        figures.latencies.push_back(std::chrono::duration<double>(readable - arrival[k]).count());
    }
    figures.insertedSilence = statistics.insertedSilenceFrames;
    figures.bridgeUnderruns = statistics.underruns;
    figures.serverUnderruns = serverUnderrunsInside;
    figures.notifications = notifications;
    figures.ok = true;
    return figures;
}

void VirtualMicOnPulseAudio(benchmark::State& state)
{
    Figures figures;
    for (auto _ : state) {
        figures = measure(double(state.range(0)), double(state.range(1)) / 1000.0, uint32_t(state.range(2)));
    }
    if (!figures.ok) {
        state.SkipWithError("no private PulseAudio server (install pulseaudio)");
        return;
    }
    auto& l = figures.latencies;
    std::sort(l.begin(), l.end());
    const auto quantile
        = [&](double q) { return l.empty() ? 0 : l[std::min(l.size() - 1, size_t(q * double(l.size())))]; };
    state.counters["latencyP50Ms"] = quantile(0.5) * 1000;
    state.counters["latencyP95Ms"] = quantile(0.95) * 1000;
    state.counters["latencyMaxMs"] = (l.empty() ? 0 : l.back()) * 1000;
    state.counters["insertedSilence"] = double(figures.insertedSilence);
    state.counters["bridgeUnderruns"] = double(figures.bridgeUnderruns);
    state.counters["serverUnderruns"] = double(figures.serverUnderruns);
    state.counters["measured"] = double(l.size()) / double(std::max<size_t>(1, figures.notifications));
}

BENCHMARK(VirtualMicOnPulseAudio)
    ->ArgNames({"rate", "jitterMs", "seed"})
    ->Args({8000, 5, 1})
    ->Args({16000, 5, 1})
    ->Args({8000, 0, 1})
    ->Args({16000, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
