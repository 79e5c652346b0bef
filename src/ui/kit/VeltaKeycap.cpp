/*
 * Draws a keyboard key. paintVeltaKeycap holds all the painting, so the VeltaKeycap widget and
 * views that paint many keycaps themselves look the same, and sizeHint follows the same width rule
 * as veltaKeycapWidth. keycapFill and keycapText pick colours by tone, and only the normal tone
 * gets a lower lip and an edge.
 */
#include "ui/kit/VeltaKeycap.h"

#include "ui/kit/VeltaColor.h"
#include "ui/kit/VeltaFont.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tovaro {

VeltaKeycap::VeltaKeycap(
    const VeltaPalette& palette, const QString& text, Tone tone, double fontSize, double height, QWidget* parent)
    : QWidget(parent)
    , palette_(palette)
    , text_(text.trimmed())
    , tone_(tone)
    , height_(height)
{
    setFont(veltaFont(fontSize, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void VeltaKeycap::setVeltaPalette(const VeltaPalette& palette)
{
    palette_ = palette;
    update();
}

void VeltaKeycap::setText(const QString& text)
{
    text_ = text.trimmed();
    updateGeometry();
    update();
}

void VeltaKeycap::setTone(Tone tone)
{
    tone_ = tone;
    update();
}

QSize VeltaKeycap::sizeHint() const
{
    double textWidth = QFontMetricsF(font()).horizontalAdvance(text_);
    // The key is at least square, otherwise as wide as the text plus 6 points on each side; e.g.
    // height 20 with text 30 wide gives 42, and text 5 wide gives 20.
    double width = std::max(height_, textWidth + 12);
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height_)));
}

namespace {

QColor keycapFill(const VeltaPalette& palette, VeltaKeycap::Tone tone)
{
    // Cases break out to the shared normal colours below, which also cover any value outside the
    // enum.
    switch (tone) {
    case VeltaKeycap::Tone::live:
        return veltaOpacity(palette.accent, 0.42);
    case VeltaKeycap::Tone::solidAccent:
        return veltaColor(0xFFFFFF, 0.22);
    case VeltaKeycap::Tone::normal:
        break;
    }
    return palette.dark ? veltaColor(0xFFFFFF, 0.10) : veltaColor(0xFFFFFF, 0.92);
}

QColor keycapText(const VeltaPalette& palette, VeltaKeycap::Tone tone)
{
    switch (tone) {
    case VeltaKeycap::Tone::live:
        return palette.accentSoftFg;
    case VeltaKeycap::Tone::solidAccent:
        return Qt::white;
    case VeltaKeycap::Tone::normal:
        break;
    }
    return palette.dark ? palette.inkSecondary : palette.text;
}

} // namespace

void paintVeltaKeycap(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
    const VeltaPalette& palette, VeltaKeycap::Tone tone)
{
    // save and restore leave the caller's pen, font and render hints as they were.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF key = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(key, 5.5, 5.5);
    if (tone == VeltaKeycap::Tone::normal) {
        // The key's lower lip: a slightly darker band under the cap.
        painter.fillPath(
            shape.translated(0, 0.8), palette.dark ? veltaColor(0x000000, 0.35) : veltaColor(0x1E2952, 0.12));
    }
    painter.fillPath(shape, keycapFill(palette, tone));
    if (tone == VeltaKeycap::Tone::normal) {
        painter.setPen(
            QPen(palette.dark ? veltaColor(0xFFFFFF, 0.12) : veltaColor(0x1E2952, 0.14), palette.hairline()));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }
    painter.setPen(keycapText(palette, tone));
    painter.setFont(font);
    // The text is trimmed again because outside callers may pass untrimmed text.
    painter.drawText(key, Qt::AlignCenter, text.trimmed());
    painter.restore();
}

double veltaKeycapWidth(const QString& text, const QFont& font, double height)
{
    return std::max(height, QFontMetricsF(font).horizontalAdvance(text.trimmed()) + 12);
}

QColor VeltaKeycap::fillColor() const
{
    return keycapFill(palette_, tone_);
}

QColor VeltaKeycap::textColor() const
{
    return keycapText(palette_, tone_);
}

void VeltaKeycap::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The key is at most height_ tall and drawn from the widget's top, not centred.
    paintVeltaKeycap(
        painter, QRectF(0, 0, width(), std::min<double>(height_, height())), text_, font(), palette_, tone_);
}

} // namespace tovaro
