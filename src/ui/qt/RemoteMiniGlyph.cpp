/*
 * Paints the small remote into any box, and wraps that painting in a fixed-size widget that
 * repaints when its state or colour changes. paintRemoteMiniGlyph scales every part from the box's
 * smaller side, so the same drawing serves this widget and the settings rail's buttons.
 */
#include "ui/qt/RemoteMiniGlyph.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tovaro {

namespace {

void disc(QPainterPath& path, double cx, double cy, double diameter)
{
    path.addEllipse(QPointF(cx, cy), diameter / 2, diameter / 2);
}

} // namespace

void paintRemoteMiniGlyph(QPainter& painter, const QRectF& box, bool active, const QColor& color)
{
    // For the default 17 × 17 box, l = 17 and the body is 8.16 × 15.3, centred. Unlike the
    // menu-bar icon, heights here run downward from the body's top.
    const double l = std::min(box.width(), box.height());
    const double w = 0.48 * l;
    const double h = 0.9 * l;
    const QRectF body(box.center().x() - w / 2, box.center().y() - h / 2, w, h);
    const double cx = body.center().x();
    auto atHeight = [&](double fraction) { return body.top() + fraction * h; };

    // save/restore leaves the caller's pen, brush and hints as they were, so a caller can go on
    // painting with the same painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (active) {
        QPainterPath path;
        // Odd-even fill cuts each inner disc out. The pad's inner disc lies inside two others, so
        // it stays filled as the centre key.
        path.setFillRule(Qt::OddEvenFill);
        path.addRoundedRect(body, w / 2, w / 2);
        double padY = atHeight(0.285);
        disc(path, cx, padY, 2 * 0.34 * w);
        disc(path, cx, padY, 2 * 0.16 * w);
        disc(path, cx - 0.18 * w, atHeight(0.54), 0.19 * w);
        disc(path, cx + 0.18 * w, atHeight(0.54), 0.23 * w);
        disc(path, cx - 0.18 * w, atHeight(0.71), 0.16 * w);
        disc(path, cx + 0.18 * w, atHeight(0.71), 0.16 * w);
        painter.fillPath(path, color);
        QPainterPath sideKey;
        double keyWidth = 0.065 * l;
        sideKey.addRoundedRect(
            QRectF(body.right() - 0.2, atHeight(0.25), keyWidth, 0.2 * h), keyWidth / 2, keyWidth / 2);
        painter.fillPath(sideKey, color);
    } else {
        // The line width never drops below 1.15 in small boxes; at 17 it is 0.078 × 17 ≈ 1.33. The
        // outline is inset by half of it so the stroke stays inside the body.
        double lineWidth = std::max(0.078 * l, 1.15);
        QRectF outline = body.adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(color, lineWidth));
        painter.drawRoundedRect(outline, outline.width() / 2, outline.width() / 2);
        double padY = atHeight(0.285);
        painter.setPen(QPen(color, std::max(0.058 * l, 0.9)));
        painter.drawEllipse(QPointF(cx, padY), 0.255 * w, 0.255 * w);
        QPainterPath dots;
        disc(dots, cx, padY, 2 * 0.09 * w);
        disc(dots, cx - 0.17 * w, atHeight(0.56), 0.16 * w);
        disc(dots, cx + 0.17 * w, atHeight(0.56), 0.195 * w);
        disc(dots, cx - 0.17 * w, atHeight(0.72), 0.14 * w);
        disc(dots, cx + 0.17 * w, atHeight(0.72), 0.14 * w);
        painter.fillPath(dots, color);
    }
    painter.restore();
}

RemoteMiniGlyph::RemoteMiniGlyph(bool active, double size, QWidget* parent)
    : QWidget(parent)
    , active_(active)
    , size_(size)
{
    setFixedSize(sizeHint());
}

void RemoteMiniGlyph::setActive(bool active)
{
    // An unchanged value skips the repaint, whereas setColor repaints every time.
    if (active == active_) return;
    active_ = active;
    update();
}

void RemoteMiniGlyph::setColor(const QColor& color)
{
    color_ = color;
    update();
}

QSize RemoteMiniGlyph::sizeHint() const
{
    // The size is rounded up, so 16.5 gives 17 × 17.
    int side = static_cast<int>(std::ceil(size_));
    return QSize(side, side);
}

void RemoteMiniGlyph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintRemoteMiniGlyph(painter, QRectF(0, 0, size_, size_), active_, color_);
}

} // namespace tovaro
