// Decoding speed of the voice ADPCM decoder. The "realtime" counter is seconds of audio decoded
// per second of CPU time on one core (16 kHz audio).

#include "atvv/IMAADPCMEncoder.h"
#include "voice/ATVVADPCMDecoder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace tovaro;

// One second of a speech-like signal (a few harmonics with a slow envelope), encoded.
std::vector<uint8_t> encodedSecond(bool highNibbleFirst)
{
    std::vector<int16_t> pcm(16000);
    for (size_t i = 0; i < pcm.size(); ++i) {
        const double t = i / 16000.0;
        const double envelope = 0.5 + 0.5 * std::sin(2 * M_PI * 3 * t);
        const double voice = std::sin(2 * M_PI * 180 * t) + 0.5 * std::sin(2 * M_PI * 360 * t + 1)
            + 0.3 * std::sin(2 * M_PI * 1250 * t + 2);
        pcm[i] = static_cast<int16_t>(9000 * envelope * voice);
    }
    IMAADPCMEncoder encoder(highNibbleFirst);
    return encoder.encode(pcm);
}

void setCounters(benchmark::State& state, size_t samplesPerIteration)
{
    const double samples = static_cast<double>(samplesPerIteration) * static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(samples));
    state.counters["realtime"] = benchmark::Counter(samples / 16000.0, benchmark::Counter::kIsRate);
}

// As the application decodes a v1.0 stream: one call per 20-byte notification.
void BM_DecodeV10Notifications(benchmark::State& state)
{
    const auto stream = encodedSecond(true);
    const size_t size = static_cast<size_t>(state.range(0));
    ATVVADPCMDecoder decoder;
    for (auto _ : state) {
        decoder.reset(0, 0);
        for (size_t at = 0; at + size <= stream.size(); at += size) {
            auto result = decoder.decode(std::span(stream).subspan(at, size), ATVVVersion::v10, 0, 1.8f);
            benchmark::DoNotOptimize(result.samples.data());
            benchmark::DoNotOptimize(result.rms);
        }
    }
    setCounters(state, stream.size() / size * size * 2);
}
BENCHMARK(BM_DecodeV10Notifications)->Arg(20)->Arg(120);

// v0.4 frames of 134 bytes with their headers.
void BM_DecodeV04Frames(benchmark::State& state)
{
    std::vector<int16_t> pcm(257 * 62);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(8000 * std::sin(i * 0.07));
    IMAADPCMEncoder encoder;
    std::vector<std::vector<uint8_t>> frames;
    for (size_t at = 0; at < pcm.size(); at += 257) {
        frames.push_back(encoder.encodeFrame(std::span(pcm).subspan(at, 257), uint16_t(at / 257), 1));
    }
    ATVVADPCMDecoder decoder;
    for (auto _ : state) {
        for (const auto& frame : frames) {
            auto result = decoder.decode(frame, ATVVVersion::v04, 134, 1.8f);
            benchmark::DoNotOptimize(result.samples.data());
        }
    }
    setCounters(state, pcm.size());
}
BENCHMARK(BM_DecodeV04Frames);

} // namespace
