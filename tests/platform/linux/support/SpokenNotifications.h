#pragma once

#include "voice/ATVVADPCMDecoder.h"
#include "atvv/IMAADPCMEncoder.h"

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

// The lag in [first, last] at which `b` matches `a` best: every fourth sample first, then
// sample by sample around the best of those (a full search is slow in sanitizer builds).
inline size_t bestLag(const std::vector<double>& a, const std::vector<double>& b, size_t first, size_t last,
    double* correlation = nullptr)
{
    const auto everyFourth = [](const std::vector<double>& x) {
        std::vector<double> y;
        for (size_t i = 0; i < x.size(); i += 4) y.push_back(x[i]);
        return y;
    };
    const auto a4 = everyFourth(a), b4 = everyFourth(b);
    double best = -2;
    size_t coarse = first;
    for (size_t l = first / 4; l <= last / 4; ++l) {
        const double c = correlationAt(a4, b4, l);
        if (c > best) {
            best = c;
            coarse = l * 4;
        }
    }
    best = -2;
    size_t lag = coarse;
    for (size_t l = coarse > first + 4 ? coarse - 4 : first; l <= std::min(last, coarse + 4); ++l) {
        const double c = correlationAt(a, b, l);
        if (c > best) {
            best = c;
            lag = l;
        }
    }
    if (correlation) *correlation = best;
    return lag;
}

inline std::vector<double> scaled(const std::vector<float>& samples)
{
    std::vector<double> out;
    for (float s : samples) out.push_back(double(s) * 32768.0);
    return out;
}

// The best correlation of `heard` with the source, over lags of up to `maxLag` samples; the lag
// found goes to `lag`.
inline double bestCorrelation(
    const std::vector<int16_t>& source, const std::vector<float>& heard, size_t maxLag, size_t* lag = nullptr)
{
    double best = -1;
    const size_t found = bestLag(std::vector<double>(source.begin(), source.end()), scaled(heard), 0, maxLag, &best);
    if (lag) *lag = found;
    return best;
}

// How well `heard` carries the source piece by piece: the median, over half-second pieces of
// the source, of each piece's best correlation. The first piece is looked for up to `maxLag`
// samples late, each later one within `slack` of where the one before it was found. On a
// loaded machine a late thread (the server's, or the test's own that plays the remote) may
// break a piece and shift what follows by some milliseconds; the speech is still there, in
// order, and this still sees it, where one correlation at one lag would not.
inline double piecewiseCorrelation(
    const std::vector<int16_t>& source, const std::vector<float>& heard, size_t maxLag, size_t slack)
{
    constexpr size_t piece = 8000;
    const std::vector<double> b = scaled(heard);
    std::vector<double> pieces;
    size_t lag = 0;
    for (size_t from = 0; from + piece <= source.size(); from += piece) {
        const std::vector<double> a(source.begin() + long(from), source.begin() + long(from + piece));
        const size_t first = from == 0 ? 0 : from + (lag > slack ? lag - slack : 0);
        const size_t last = from == 0 ? maxLag : from + lag + slack;
        if (first >= b.size()) break;
        const std::vector<double> around(b.begin() + long(first), b.begin() + long(std::min(b.size(), last + piece)));
        double best = -1;
        lag = first + bestLag(a, around, 0, last - first, &best) - from;
        pieces.push_back(best);
    }
    if (pieces.empty()) return 0;
    std::sort(pieces.begin(), pieces.end());
    return pieces[pieces.size() / 2];
}

} // namespace tovaro::test
