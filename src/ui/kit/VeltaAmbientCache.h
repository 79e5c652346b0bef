#pragma once

#include <QImage>

namespace tovaro {

// The soft ambient picture behind the popover and the windows: a diagonal gradient with a few
// coloured glows, rendered procedurally (240 × 160, opaque sRGB) once per appearance and kept for
// the life of the process. Main thread only.
class VeltaAmbientCache {
public:
    static constexpr int width = 240;
    static constexpr int height = 160;

    // The cached image for the appearance; rendered on first use.
    static const QImage& image(bool dark);
    // A fresh rendering, bypassing the cache.
    static QImage render(bool dark);
};

} // namespace tovaro
