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
    double width = std::max(height_, textWidth + 12);
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height_)));
}

QColor VeltaKeycap::fillColor() const
{
    switch (tone_) {
    case Tone::live:
        return veltaOpacity(palette_.accent, 0.42);
    case Tone::solidAccent:
        return veltaColor(0xFFFFFF, 0.22);
    case Tone::normal:
        break;
    }
    return palette_.dark ? veltaColor(0xFFFFFF, 0.10) : veltaColor(0xFFFFFF, 0.92);
}

QColor VeltaKeycap::textColor() const
{
    switch (tone_) {
    case Tone::live:
        return palette_.accentSoftFg;
    case Tone::solidAccent:
        return Qt::white;
    case Tone::normal:
        break;
    }
    return palette_.dark ? palette_.inkSecondary : palette_.text;
}

void VeltaKeycap::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF key(0.5, 0.5, width() - 1.0, std::min<double>(height_, height()) - 1.0);
    QPainterPath shape;
    shape.addRoundedRect(key, 5.5, 5.5);
    if (tone_ == Tone::normal) {
        // The key's lower lip: a slightly darker band under the cap.
        painter.fillPath(
            shape.translated(0, 0.8), palette_.dark ? veltaColor(0x000000, 0.35) : veltaColor(0x1E2952, 0.12));
    }
    painter.fillPath(shape, fillColor());
    if (tone_ == Tone::normal) {
        painter.setPen(
            QPen(palette_.dark ? veltaColor(0xFFFFFF, 0.12) : veltaColor(0x1E2952, 0.14), palette_.hairline()));
        painter.drawPath(shape);
    }
    painter.setPen(textColor());
    painter.setFont(font());
    painter.drawText(key, Qt::AlignCenter, text_);
}

} // namespace tovaro
