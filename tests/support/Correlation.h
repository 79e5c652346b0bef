/*
 * Test helper measuring how closely one sample series follows another shifted by a lag, as the
 * Pearson correlation over the samples both series have.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace tovaro::test {

// Pearson correlation of a[i] with b[i + lag], over the samples both have.
inline double correlationAt(const std::vector<double>& a, const std::vector<double>& b, std::size_t lag)
{
    // b loses its first lag samples, e.g. a of 10, b of 12 and lag 4 pair min(10, 8) = 8 samples;
    // a lag at or past b's size leaves none.
    const std::size_t n = std::min(a.size(), b.size() > lag ? b.size() - lag : 0);
    // Fewer than two pairs give 0 instead of a correlation.
    if (n < 2) return 0;
    double ma = 0, mb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        ma += a[i];
        mb += b[i + lag];
    }
    ma /= double(n);
    mb /= double(n);
    double sab = 0, saa = 0, sbb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = a[i] - ma, y = b[i + lag] - mb;
        sab += x * y;
        saa += x * x;
        sbb += y * y;
    }
    return sab / std::sqrt(saa * sbb);
}

} // namespace tovaro::test
