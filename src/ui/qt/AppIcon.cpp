/*
 * Draws the application icon by reusing the popover's tile painter in its connected state, scaled
 * and centred into any box. renderAppIcon paints it onto a transparent square raster, and
 * appIconSvg records the same drawing as an SVG document in a byte buffer. Both go through
 * paintAppIcon, so the raster and vector icons stay the same picture.
 */
#include "ui/qt/AppIcon.h"

#include "ui/kit/VeltaPalette.h"
#include "ui/qt/LiveMiniRemoteView.h"

#include <QBuffer>
#include <QPainter>
#include <QSvgGenerator>

#include <algorithm>

namespace tovaro {

namespace {

// The tile and the room its shadow needs, in the points the popover draws it in.
constexpr double extent = LiveMiniRemoteView::tileSize + 2 * LiveMiniRemoteView::margin;
// Width, height and view box of the SVG, so the vector icon is drawn in the same coordinates as a
// 256-pixel raster.
constexpr int svgSize = 256;

} // namespace

void paintAppIcon(QPainter& painter, const QRectF& box)
{
    painter.save();
    // The smaller side sets the scale, so the whole extent fits the box: a 128 × 64 box gives
    // scale 64 / extent, and the translate below centres the scaled square.
    const double scale = std::min(box.width(), box.height()) / extent;
    painter.translate(box.center().x() - extent * scale / 2, box.center().y() - extent * scale / 2);
    painter.scale(scale, scale);
    LiveMiniRemoteView::State state;
    state.connected = true;
    // The tile sits at the margin horizontally but two points higher vertically, which leaves more
    // of the extent below it than above.
    const QRectF tile(LiveMiniRemoteView::margin, LiveMiniRemoteView::margin - 2, LiveMiniRemoteView::tileSize,
        LiveMiniRemoteView::tileSize);
    // The palette comes from literal arguments, so the icon looks the same whatever the desktop's
    // appearance.
    LiveMiniRemoteView::paintTile(painter, tile, state, VeltaPalette(false, false));
    // Undoes the translate and scale so the caller's painter is handed back as it came.
    painter.restore();
}

QImage renderAppIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paintAppIcon(painter, QRectF(0, 0, size, size));
    // Ends painting so every stroke is in the image before it is copied out.
    painter.end();
    return image;
}

QByteArray appIconSvg()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(QSize(svgSize, svgSize));
    generator.setViewBox(QRect(0, 0, svgSize, svgSize));
    generator.setTitle("Tovaro");
    {
        // This painter lives in its own block so it is destroyed, finishing the SVG output, before
        // the buffer is read below.
        QPainter painter(&generator);
        painter.setRenderHint(QPainter::Antialiasing);
        paintAppIcon(painter, QRectF(0, 0, svgSize, svgSize));
    }
    return buffer.data();
}

} // namespace tovaro
