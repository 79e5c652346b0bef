/*
 * Paints the ambient background into a rectangle, plus an optional hairline along its top edge.
 * The background is the cached image, or the palette's flat background colour at high contrast.
 * The widget only stores a palette and the rim flag, and calls this from its paint event.
 */
#include "ui/kit/VeltaAuroraBackground.h"

#include "ui/kit/VeltaAmbientCache.h"

#include <QPainter>

namespace tovaro {

void paintVeltaAurora(QPainter& painter, const QRectF& rect, const VeltaPalette& palette, bool showTopRim)
{
    // save and restore keep the render hint and pen set here from leaking into the caller's
    // painter.
    painter.save();
    if (palette.highContrast) {
        painter.fillRect(rect, palette.background);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect, VeltaAmbientCache::image(palette.dark));
    }
    if (showTopRim && palette.topRim.alpha() > 0) {
        painter.setPen(QPen(palette.topRim, palette.hairline()));
        // Half a hairline down, so a line of that width lies inside the top edge instead of half
        // above it.
        double y = rect.top() + palette.hairline() / 2;
        painter.drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
    }
    painter.restore();
}

VeltaAuroraBackground::VeltaAuroraBackground(const VeltaPalette& palette, bool showTopRim, QWidget* parent)
    : QWidget(parent)
    , palette_(palette)
    , showTopRim_(showTopRim)
{
}

void VeltaAuroraBackground::setVeltaPalette(const VeltaPalette& palette)
{
    palette_ = palette;
    // Schedules a repaint so the new palette shows.
    update();
}

void VeltaAuroraBackground::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintVeltaAurora(painter, QRectF(rect()), palette_, showTopRim_);
}

} // namespace tovaro
