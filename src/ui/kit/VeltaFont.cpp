/*
 * Builds the kit's fonts from the application font or the system fixed-width font, with a size
 * converted from device-independent pixels and a weight.
 */
#include "ui/kit/VeltaFont.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

namespace tovaro {

namespace {

double logicalDpi()
{
    if (auto* screen = QGuiApplication::primaryScreen()) {
        double dpi = screen->logicalDotsPerInch();
        if (dpi > 0) return dpi;
    }
    // 96 DPI is used when there is no primary screen or it reports no positive DPI.
    return 96.0;
}

QFont sized(QFont font, double size, QFont::Weight weight)
{
    // Qt's point is 1/72 inch; the kit's point is one device-independent pixel.
    font.setPointSizeF(size * 72.0 / logicalDpi());
    font.setWeight(weight);
    return font;
}

} // namespace

QFont veltaFont(double size, QFont::Weight weight)
{
    return sized(QGuiApplication::font(), size, weight);
}

QFont veltaMonoFont(double size, QFont::Weight weight)
{
    return sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), size, weight);
}

} // namespace tovaro
