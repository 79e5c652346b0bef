/*
 * Paints a hairline rule along the widget's length whose colour ramps in from transparent, holds,
 * and ramps out again, in either orientation.
 */
#include "ui/kit/VeltaFadedRailDivider.h"

#include "ui/kit/VeltaColor.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace tovaro {

VeltaFadedRailDivider::VeltaFadedRailDivider(const VeltaPalette& palette, Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent)
    , palette_(palette)
    , orientation_(orientation)
{
    // The fractional hairline is rounded up so the fixed cross size holds it whole; only the
    // length stretches.
    int thickness = static_cast<int>(std::ceil(palette.hairline()));
    if (orientation == Qt::Horizontal) {
        setFixedHeight(thickness);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(thickness);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

void VeltaFadedRailDivider::setVeltaPalette(const VeltaPalette& palette)
{
    palette_ = palette;
    update();
}

QSize VeltaFadedRailDivider::sizeHint() const
{
    return orientation_ == Qt::Horizontal ? QSize(40, 1) : QSize(1, 40);
}

void VeltaFadedRailDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QRectF area(rect());
    QLinearGradient fade(area.topLeft(), orientation_ == Qt::Horizontal ? area.topRight() : area.bottomLeft());
    QColor clear = veltaOpacity(palette_.railSep, 0);
    fade.setColorAt(0, clear);
    // Full colour runs from 18 % to 82 % of the length; e.g. a 200-point rule fades over its first
    // and last 36 points.
    fade.setColorAt(0.18, palette_.railSep);
    fade.setColorAt(0.82, palette_.railSep);
    fade.setColorAt(1, clear);
    // The rule lies along the top or left edge of the widget, not centred.
    if (orientation_ == Qt::Horizontal)
        painter.fillRect(QRectF(area.left(), area.top(), area.width(), palette_.hairline()), fade);
    else
        painter.fillRect(QRectF(area.left(), area.top(), palette_.hairline(), area.height()), fade);
}

} // namespace tovaro
