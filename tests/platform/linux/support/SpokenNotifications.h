#pragma once

#include "voice/ATVVADPCMDecoder.h"
#include "voice/IMAADPCMEncoder.h"

#include "support/Correlation.h"
#include "support/SpeechFixture.h"

#include <algorithm>
#include <vector>

namespace tovaro::test {

// The speech fixture as the remote sends it (IMA ADPCM notifications of 40 samples at 16 kHz)
// and as the application decodes it: blocks ready for the bridge.
inline std::vector<std::vector<float>> spokenNotifications(const std::vector<int16_t>& speech)
{
    IMAADPCMEncoder encoder;
    ATVVADPCMDecoder decoder;
    std::vector<std::vector<float>> blocks;
    for (size_t i = 0; i + 40 <= speech.size(); i += 40) {
        const auto bytes = encoder.encode(std::span<const int16_t>(speech.data() + i, 40));
        blocks.push_back(decoder.decode(bytes, ATVVVersion::v10, 0, 1.0f).samples);
    }
    return blocks;
}

// The best correlation of `heard` with the source, over lags of up to `maxLag` samples; the lag
// found goes to `lag`.
inline double bestCorrelation(
    const std::vector<int16_t>& source, const std::vector<float>& heard, size_t maxLag, size_t* lag = nullptr)
{
    const std::vector<double> a(source.begin(), source.end());
    std::vector<double> b;
    for (float s : heard) b.push_back(double(s) * 32768.0);
    double best = -1;
    for (size_t l = 0; l <= maxLag; ++l) {
        const double c = correlationAt(a, b, l);
        if (c > best) {
            best = c;
            if (lag) *lag = l;
        }
    }
    return best;
}

// How well `heard` carries the source piece by piece: the median, over half-second pieces of
// the source, of each piece's best correlation within `slack` samples of `lag`. On a loaded
// machine a late thread (the server's, or the test's own that plays the remote) may break a
// piece or shift what follows by some milliseconds; the speech is still there, and this still
// sees it, where one correlation at one lag would not.
inline double piecewiseCorrelation(
    const std::vector<int16_t>& source, const std::vector<float>& heard, size_t lag, size_t slack)
{
    constexpr size_t piece = 8000;
    std::vector<double> b;
    for (float s : heard) b.push_back(double(s) * 32768.0);
    std::vector<double> pieces;
    for (size_t from = 0; from + piece <= source.size(); from += piece) {
        const std::vector<double> a(source.begin() + long(from), source.begin() + long(from + piece));
        const size_t first = from + (lag > slack ? lag - slack : 0);
        if (first >= b.size()) break;
        const std::vector<double> around(
            b.begin() + long(first), b.begin() + long(std::min(b.size(), from + lag + slack + piece)));
        double best = -1;
        for (size_t l = 0; l <= 2 * slack && l < around.size(); ++l) best = std::max(best, correlationAt(a, around, l));
        pieces.push_back(best);
    }
    if (pieces.empty()) return 0;
    std::sort(pieces.begin(), pieces.end());
    return pieces[pieces.size() / 2];
}

} // namespace tovaro::test
