/*
 * Tests the symbol painter by drawing into a transparent 48 × 48 image and counting opaque pixels
 * close to the requested colour. It checks that every glyph in the table leaves ink, that an
 * unknown name draws a placeholder, and that pixmaps get the right size.
 */
#include "ui/kit/VeltaSymbols.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace tovaro;

namespace {

// Pixels painted in (roughly) the given colour.
int inkedPixels(std::string_view name, const QColor& color)
{
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintVeltaSymbol(painter, name, QRectF(0, 0, 48, 48), color);
    painter.end();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QColor pixel = image.pixelColor(x, y);
            // Green is not compared. A pixel counts when its alpha is above 200 and its red and
            // blue are each within 7 of the colour.
            if (pixel.alpha() > 200 && std::abs(pixel.red() - color.red()) < 8
                && std::abs(pixel.blue() - color.blue()) < 8)
                ++count;
        }
    }
    return count;
}

} // namespace

TEST(VeltaSymbols, EveryGlyphInTheTableDrawsVisibleInkInItsColour)
{
    // The table must hold more than 40 names, and each must paint more than 20 pixels in the given
    // colour.
    ASSERT_GT(veltaSymbolNames().size(), 40u);
    for (auto name : veltaSymbolNames()) {
        EXPECT_GT(inkedPixels(name, QColor(0x52, 0x5A, 0xE0)), 20) << name;
    }
}

TEST(VeltaSymbols, AnUnknownNameDrawsAPlaceholderRatherThanNothing)
{
    EXPECT_FALSE(hasVeltaSymbol("no.such.symbol"));
    EXPECT_TRUE(hasVeltaSymbol("gearshape"));
    // Although the name is unknown, more than 20 black pixels appear.
    EXPECT_GT(inkedPixels("no.such.symbol", Qt::black), 20);
}

TEST(VeltaSymbols, PixmapsHaveTheRequestedSizeAtTheirPixelRatio)
{
    QPixmap pixmap = veltaSymbolPixmap("waveform", Qt::black, 13, 2.0);
    // 13 points at a pixel ratio of 2.0 gives 26 × 26 device pixels.
    EXPECT_EQ(pixmap.size(), QSize(26, 26));
    EXPECT_EQ(pixmap.devicePixelRatio(), 2.0);
    EXPECT_FALSE(veltaSymbolIcon("waveform", Qt::black, 13).isNull());
}
