#pragma once

#include <QFont>

namespace tovaro {

// A font of `size` points in the kit's sense (one point is one device-independent pixel, as
// the sizes of the views are given), whatever the screen's logical DPI.
QFont veltaFont(double size, QFont::Weight weight = QFont::Normal);
// The same in the monospaced family.
QFont veltaMonoFont(double size, QFont::Weight weight = QFont::Normal);

} // namespace tovaro
