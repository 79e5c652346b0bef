/*
 * Loads the committed speech recording as 16-bit samples and measures, in decibels, how far a
 * decoded signal differs from the original, for tests of speech encoders and decoders.
 */
#pragma once

#include "support/TempDir.h"
#include "voice/WavFile.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace tovaro::test {

// The committed speech sample (tests/voice/fixtures/speech16k.wav): 16 kHz, 16-bit, mono.
inline std::vector<int16_t> speech16k()
{
    std::string error;
    // sourceDir() anchors the path at the source tree, so the test finds the file whatever its
    // working directory.
    auto wav = WavFile::read(sourceDir() / "tests/voice/fixtures/speech16k.wav", &error);
    if (!wav) throw std::runtime_error("speech fixture: " + error);
    std::vector<int16_t> pcm;
    pcm.reserve(wav->samples.size());
    // The WAV reader yields float samples; scaling by 32768 and rounding restores 16-bit values,
    // e.g. 0.5 becomes 16384.
    for (float s : wav->samples) pcm.push_back(static_cast<int16_t>(std::lround(s * 32768.0f)));
    return pcm;
}

// Signal-to-noise ratio of `decoded` against `original` in dB.
template <typename A, typename B> double snrDecibels(const A& original, const B& decoded)
{
    double signal = 0, noise = 0;
    const size_t n = std::min(original.size(), decoded.size());
    for (size_t i = 0; i < n; ++i) {
        const double o = original[i], d = decoded[i];
        signal += o * o;
        noise += (o - d) * (o - d);
    }
    // Only the shorter length is compared, and the noise is floored at 1e-9 so identical signals
    // give a large finite value instead of a division by zero.
    return 10 * std::log10(signal / std::max(noise, 1e-9));
}

} // namespace tovaro::test
