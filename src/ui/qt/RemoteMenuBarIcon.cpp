/*
 * Draws the menu-bar remote icon for one state into a transparent QImage at a given scale. image()
 * takes a body position from bodyX, flips the painter so the helpers can work in y-up points, and
 * composes the state's parts from the helpers below: a filled or outlined body, side key, cursor,
 * slash or sound mark. It then fades the finished picture by the state's opacity. Every state but
 * streaming is returned as a template drawn in black, and tinted() recolours such a template.
 */
#include "ui/qt/RemoteMenuBarIcon.h"

#include "ui/qt/MenuBarPopoverTexts.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tovaro {

namespace {

constexpr double bodyWidth = 8.4;
constexpr double bodyHeight = 15.4;
constexpr double bodyBottom = 1.3;
// bodyTop is 1.3 + 15.4 = 16.7, so the direction pad's centre below sits at 16.7 − 4.35 = 12.35.
constexpr double bodyTop = bodyBottom + bodyHeight;

const QColor soundRed = QColor::fromRgbF(0.937f, 0.267f, 0.267f);

void disc(QPainterPath& path, double cx, double cy, double diameter)
{
    // Adds a circle of the given diameter; in paths built with OddEvenFill, each nested disc flips
    // its area between hole and fill.
    path.addEllipse(QPointF(cx, cy), diameter / 2, diameter / 2);
}

// An arc in the icon's y-up coordinates, from `start` to `end` radians, counter-clockwise.
QPainterPath arcPath(double cx, double cy, double radius, double start, double end)
{
    QPainterPath path;
    // The arc is approximated by 32 straight segments, so 33 points including both ends; angles
    // run counter-clockwise from +x in the flipped y-up frame.
    const int steps = 32;
    for (int i = 0; i <= steps; ++i) {
        double angle = start + (end - start) * i / steps;
        QPointF point(cx + radius * std::cos(angle), cy + radius * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    return path;
}

void drawFilledBody(QPainter& painter, double x, const QColor& color)
{
    double cx = x + bodyWidth / 2;
    QPainterPath body;
    // Odd-even fill turns every disc and the small rounded bar inside the body into a hole. A
    // point in the pad's centre key lies inside the body, the 5.5 disc and the 2.5 disc, three
    // layers, so it stays filled; a point in the ring lies in two and is cut out.
    body.setFillRule(Qt::OddEvenFill);
    body.addRoundedRect(QRectF(x, bodyBottom, bodyWidth, bodyHeight), 4.2, 4.2);
    // The direction pad: a ring cut out, its centre key left standing.
    double padY = bodyTop - 4.35;
    disc(body, cx, padY, 5.5);
    disc(body, cx, padY, 2.5);
    disc(body, cx - 1.5, bodyBottom + 7.45, 1.7);
    disc(body, cx + 1.5, bodyBottom + 7.45, 2.0);
    disc(body, cx - 1.5, bodyBottom + 4.75, 1.44);
    disc(body, cx + 1.5, bodyBottom + 4.75, 1.44);
    body.addRoundedRect(QRectF(cx - 1.55, bodyBottom + 2.25, 3.1, 1.15), 0.57, 0.57);
    painter.fillPath(body, color);
}

void drawSideKey(QPainter& painter, double x, const QColor& color)
{
    double right = x + bodyWidth;
    double bottom = bodyTop - 7.1;
    QPainterPath key;
    // The key starts 0.2 inside the body's right edge so the shapes join, and sticks out 0.9; for
    // x = 5.4 it spans 13.6 to 14.7, from y 9.6 to 12.8.
    key.addRoundedRect(QRectF(right - 0.2, bottom, 1.1, 3.2), 0.55, 0.55);
    painter.fillPath(key, color);
}

void drawOutlineBody(QPainter& painter, double x, const QColor& color)
{
    double cx = x + bodyWidth / 2;
    // Inset by 0.65 on each side, so the 1.25 pen, centred on the path, stays within the body's
    // 8.4 × 15.4 box. A radius of half the width (3.55) makes both ends full semicircles.
    QRectF outline(x + 0.65, bodyBottom + 0.65, bodyWidth - 1.3, bodyHeight - 1.3);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, 1.25));
    painter.drawRoundedRect(outline, outline.width() / 2, outline.width() / 2);
    double padY = bodyTop - 4.35;
    painter.setPen(QPen(color, 1.0));
    painter.drawEllipse(QPointF(cx, padY), 2.05, 2.05);
    QPainterPath dots;
    disc(dots, cx, padY, 1.3);
    disc(dots, cx - 1.45, bodyBottom + 6.9, 1.3);
    disc(dots, cx + 1.45, bodyBottom + 6.9, 1.56);
    disc(dots, cx - 1.45, bodyBottom + 3.8, 1.1);
    disc(dots, cx + 1.45, bodyBottom + 3.8, 1.1);
    painter.fillPath(dots, color);
}

void drawSlash(QPainter& painter, const QColor& color)
{
    painter.save();
    // Clear mode erases everything under a 2.6-wide stroke, cutting a gap through the outline. The
    // 1.35 line drawn after it sits inside that gap with transparent margins; restore puts the
    // normal composition mode back first.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setPen(QPen(Qt::black, 2.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(4.2, 3.1), QPointF(15, 14.9));
    painter.restore();
    painter.setPen(QPen(color, 1.35, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(4.4, 3.3), QPointF(14.8, 14.7));
}

void drawCursor(QPainter& painter, const QColor& color)
{
    // The arrow's coordinates are absolute, not tied to the body's x; with the mouseMode body at
    // 3.4 its right edge is 11.8, and the arrow lies between 12.4 and 17.0.
    const double x = 7.6;
    QPainterPath arrow;
    arrow.moveTo(x + 4.8, 8.7);
    arrow.lineTo(x + 4.8, 2.3);
    arrow.lineTo(x + 6.7, 4.1);
    arrow.lineTo(x + 9.4, 4.1);
    arrow.closeSubpath();
    painter.fillPath(arrow, color);
}

void drawSoundMark(QPainter& painter)
{
    QPainterPath dot;
    // The sound mark is always red whatever the ink, which works only because streaming images are
    // not templates.
    disc(dot, 12.5, 11.1, 3.8);
    painter.fillPath(dot, soundRed);
    QColor inner = soundRed;
    inner.setAlphaF(0.92f);
    // Both arcs are centred on (9.6, 7.4) and run from a negative to a positive angle, so they
    // bulge to the right; the outer one is wider and fainter.
    painter.strokePath(arcPath(9.6, 7.4, 4.5, -0.942478, 0.69115), QPen(inner, 1.25, Qt::SolidLine, Qt::RoundCap));
    QColor outer = soundRed;
    outer.setAlphaF(0.55f);
    painter.strokePath(arcPath(9.6, 7.4, 6.9, -1.068142, 0.753982), QPen(outer, 1.15, Qt::SolidLine, Qt::RoundCap));
}

// Opacity of the whole template drawing per state.
double stateOpacity(RemoteMenuBarState state)
{
    switch (state) {
    case RemoteMenuBarState::paused:
        return 0.72;
    case RemoteMenuBarState::disconnected:
        return 0.55;
    // connected, streaming and mouseMode draw at full strength.
    default:
        return 1.0;
    }
}

} // namespace

double RemoteMenuBarIcon::bodyX(RemoteMenuBarState state)
{
    switch (state) {
    case RemoteMenuBarState::streaming:
        return 3.2;
    case RemoteMenuBarState::mouseMode:
        return 3.4;
    // connected, paused and disconnected share 5.4; streaming and mouseMode sit further left, with
    // the sound mark or cursor drawn to their right.
    default:
        return 5.4;
    }
}

RemoteMenuBarIcon::Image RemoteMenuBarIcon::image(RemoteMenuBarState state, bool isDarkMenuBar, double scale)
{
    // The pixel size is rounded up: scale 2 gives 40 × 36, and scale 1.5 gives 30 × 27. The device
    // pixel ratio lets all drawing below stay in points.
    QImage image(static_cast<int>(std::ceil(width * scale)), static_cast<int>(std::ceil(height * scale)),
        QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(scale);
    const bool isTemplate = state != RemoteMenuBarState::streaming;
    // Only a streaming icon on a dark bar is inked white; templates are always black so the host
    // can recolour them.
    const QColor ink = !isTemplate && isDarkMenuBar ? QColor(Qt::white) : QColor(Qt::black);
    const double x = bodyX(state);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The drawing is given with y growing upwards from the bottom edge.
        painter.translate(0, height);
        // With this flip, the body's bottom at y 1.3 lands 16.7 points below the top of the image.
        painter.scale(1, -1);
        switch (state) {
        case RemoteMenuBarState::connected:
            drawFilledBody(painter, x, ink);
            drawSideKey(painter, x, ink);
            break;
        case RemoteMenuBarState::streaming:
            drawFilledBody(painter, x, ink);
            drawSoundMark(painter);
            break;
        case RemoteMenuBarState::mouseMode:
            drawFilledBody(painter, x, ink);
            drawSideKey(painter, x, ink);
            drawCursor(painter, ink);
            break;
        case RemoteMenuBarState::paused:
            drawOutlineBody(painter, x, ink);
            drawSlash(painter, ink);
            break;
        case RemoteMenuBarState::disconnected:
            drawOutlineBody(painter, x, ink);
            break;
        }
        // Overlapping strokes must not darken each other: the state's opacity applies to the
        // finished drawing as a whole.
        double opacity = stateOpacity(state);
        if (opacity < 1.0) {
            // The y flip is dropped first, so the rectangle simply names the whole image in
            // points.
            painter.resetTransform();
            painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            // DestinationIn keeps the drawing but multiplies each pixel's alpha by the fill's
            // alpha: paused uses round(0.72 × 255) = 184, and disconnected uses round(0.55 × 255)
            // = 140.
            painter.fillRect(QRectF(0, 0, width, height), QColor(0, 0, 0, static_cast<int>(std::round(opacity * 255))));
        }
    }
    // The painter ended when the block above was left, before the image is copied out. Every state
    // gets the same accessibility text.
    return Image{image, isTemplate,
        QString::fromUtf8(
            popoverTexts::iconDescription.data(), static_cast<int>(popoverTexts::iconDescription.size()))};
}

QImage RemoteMenuBarIcon::tinted(const QImage& templateImage, const QColor& color)
{
    QImage result = templateImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    // SourceIn paints `color` only where the template has coverage, scaled by each pixel's alpha,
    // so a half-transparent template pixel comes out as half-transparent `color`; a translucent
    // `color` lowers it further.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(0, 0, result.width(), result.height()), color);
    return result;
}

} // namespace tovaro
