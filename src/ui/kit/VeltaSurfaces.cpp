/*
 * Paints the card, sub-card and pill surfaces with a QPainter. VeltaCardSurface wraps them as a
 * widget that picks one by kind in its paint event. Each paint function saves and restores the
 * painter, so the caller's pen, brush and clipping come back unchanged. Shared helpers build the
 * rounded path, stroke a border kept inside the shape, and imitate a blurred shadow with stacked
 * translucent fills. The widget keeps its own hover flag from enter and leave events and repaints
 * on them only when hoverable.
 */
#include "ui/kit/VeltaSurfaces.h"

#include "ui/kit/VeltaColor.h"

#include <QPainter>
#include <QPainterPath>

namespace tovaro {

namespace {

QPainterPath rounded(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

void strokeHairline(QPainter& painter, const QRectF& rect, double radius, const QColor& color, double width)
{
    // Inset by half the width so the line lies inside the shape, as a border does.
    QRectF inner = rect.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    painter.setPen(QPen(color, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(inner, radius - width / 2, radius - width / 2);
}

void paintShadow(QPainter& painter, const QRectF& rect, double radius, const QColor& shadow)
{
    // A soft drop in three widening, fading layers; cheap and close to a blurred shadow.
    for (int layer = 3; layer >= 1; --layer) {
        double spread = layer * 1.0;
        QRectF shape = rect.adjusted(-spread / 2, spread / 2, spread / 2, spread * 1.2);
        painter.fillPath(rounded(shape, radius + spread / 2), veltaOpacity(shadow, 0.22 / layer));
    }
}

} // namespace

void paintVeltaCard(
    QPainter& painter, const QRectF& rect, const VeltaPalette& palette, double radius, bool elevated, bool hovered)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The shadow goes down before the fill, so the card covers the shadow's inner part and only
    // the rim around it shows.
    if (elevated) paintShadow(painter, rect, radius, palette.shadow);
    painter.fillPath(rounded(rect, radius), hovered ? palette.cardHover : palette.cardBg);
    // The lit top edge of the card.
    if (palette.cardTopHighlight.alpha() > 0) {
        // Clipping to the card keeps the line inside the rounded outline. The line is inset by the
        // radius at each end and drawn at +0.5, so a 1-point pen covers the top row.
        painter.setClipPath(rounded(rect, radius));
        painter.setPen(QPen(palette.cardTopHighlight, 1.0));
        painter.drawLine(
            QPointF(rect.left() + radius, rect.top() + 0.5), QPointF(rect.right() - radius, rect.top() + 0.5));
        painter.setClipping(false);
    }
    strokeHairline(
        painter, rect, radius, palette.highContrast ? palette.cardBorder : palette.cardHairline, palette.hairline());
    painter.restore();
}

void paintVeltaSubCard(QPainter& painter, const QRectF& rect, const VeltaPalette& palette, double radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(rounded(rect, radius), palette.subBg);
    strokeHairline(painter, rect, radius, palette.cardHairline, palette.hairline());
    painter.restore();
}

void paintVeltaPill(QPainter& painter, const QRectF& rect, const VeltaPalette& palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A radius of half the height turns the rounded rectangle into a capsule with semicircular
    // ends.
    double radius = rect.height() / 2;
    painter.fillPath(rounded(rect, radius), palette.pillBg);
    strokeHairline(painter, rect, radius, palette.pillBorder, palette.hairline());
    painter.restore();
}

VeltaCardSurface::VeltaCardSurface(const VeltaPalette& palette, Kind kind, double radius, QWidget* parent)
    : QWidget(parent)
    , palette_(palette)
    , kind_(kind)
    , radius_(radius)
{
}

void VeltaCardSurface::setVeltaPalette(const VeltaPalette& palette)
{
    palette_ = palette;
    update();
}

void VeltaCardSurface::setElevated(bool elevated)
{
    elevated_ = elevated;
    update();
}

void VeltaCardSurface::setHoverable(bool hoverable)
{
    hoverable_ = hoverable;
    // Hover events are only requested for hoverable surfaces. hovered_ is still tracked from enter
    // and leave either way.
    setAttribute(Qt::WA_Hover, hoverable);
}

void VeltaCardSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QRectF area = QRectF(rect());
    switch (kind_) {
    case Kind::card:
        // An elevated card is drawn shadowMargin points shorter, leaving room at the bottom for
        // the shadow to spill into. The hover colour needs both the hoverable setting and the
        // pointer being over the widget.
        paintVeltaCard(painter, area.adjusted(0, 0, 0, elevated_ ? -shadowMargin : 0), palette_, radius_, elevated_,
            hoverable_ && hovered_);
        break;
    case Kind::subCard:
        paintVeltaSubCard(painter, area, palette_, radius_);
        break;
    case Kind::pill:
        paintVeltaPill(painter, area, palette_);
        break;
    }
}

void VeltaCardSurface::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    // Only hoverable cards change look on hover, so other surfaces skip the repaint.
    if (hoverable_) update();
    QWidget::enterEvent(event);
}

void VeltaCardSurface::leaveEvent(QEvent* event)
{
    hovered_ = false;
    if (hoverable_) update();
    QWidget::leaveEvent(event);
}

} // namespace tovaro
