/*
 * Implements a horizontal slider. Values map to x positions with half a knob of margin at each
 * end, so the knob's centre never leaves the widget. Pointer presses, drags and keys all go
 * through moveTo, which clamps, repaints and calls onChange. setValue only clamps and repaints.
 * Painting reads value_ through positionOf, so the fill and the knob follow any change.
 */
#include "ui/kit/VeltaSlider.h"

#include "ui/kit/VeltaColor.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tovaro {

// A maximum below the minimum is raised to the minimum, so the range is never inverted and
// clamping stays well defined.
VeltaSlider::VeltaSlider(const VeltaPalette& palette, double minimum, double maximum, double step, QWidget* parent)
    : QWidget(parent)
    , palette_(palette)
    , minimum_(minimum)
    , maximum_(std::max(maximum, minimum))
    , step_(step)
    , value_(minimum)
{
    // Strong focus lets the keys work after a click or Tab. WA_Hover makes Qt repaint on enter and
    // leave, which paintEvent needs for the underMouse() colour.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize VeltaSlider::sizeHint() const
{
    return QSize(150, 22);
}

void VeltaSlider::setValue(double value)
{
    value = std::clamp(value, minimum_, maximum_);
    // An unchanged value skips the repaint.
    if (value == value_) return;
    value_ = value;
    update();
}

void VeltaSlider::setVeltaPalette(const VeltaPalette& palette)
{
    palette_ = palette;
    update();
}

// Example: width 150 and knobSize 16 give 134 usable points. With range 0..10, value 5 lies at 8 +
// 0.5 × 134 = 75. An empty span puts the knob at the left end.
double VeltaSlider::positionOf(double value) const
{
    double span = maximum_ - minimum_;
    double fraction = span > 0 ? (std::clamp(value, minimum_, maximum_) - minimum_) / span : 0;
    return knobSize / 2 + fraction * (width() - knobSize);
}

// This inverts positionOf: x 75 gives (75 − 8) / 134 = 0.5, which is value 5. A pointer beyond
// either end clamps to that end, and a widget no wider than the knob always yields the minimum.
double VeltaSlider::valueAt(double x) const
{
    double usable = width() - knobSize;
    double fraction = usable > 0 ? std::clamp((x - knobSize / 2) / usable, 0.0, 1.0) : 0;
    return minimum_ + fraction * (maximum_ - minimum_);
}

void VeltaSlider::moveTo(double value)
{
    value = std::clamp(value, minimum_, maximum_);
    value_ = value;
    update();
    if (onChange) onChange(value);
}

// Only the left button starts a drag, and the press itself jumps the knob to the pointer.
void VeltaSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    dragging_ = true;
    // Pointer values are continuous; they are not snapped to `step`.
    moveTo(valueAt(event->position().x()));
}

void VeltaSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_) moveTo(valueAt(event->position().x()));
}

void VeltaSlider::mouseReleaseEvent(QMouseEvent*)
{
    dragging_ = false;
}

void VeltaSlider::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        moveTo(value_ - step_);
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        moveTo(value_ + step_);
        break;
    case Qt::Key_Home:
        moveTo(minimum_);
        break;
    case Qt::Key_End:
        moveTo(maximum_);
        break;
    default:
        // Keys not handled here go to QWidget, which ignores them so the parent can see them.
        QWidget::keyPressEvent(event);
    }
}

void VeltaSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.45);
    double middle = height() / 2.0;
    // The track spans exactly the range of knob centres, 4 points high and centred vertically.
    QRectF track(knobSize / 2, middle - 2, width() - knobSize, 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette_.dark ? veltaColor(0xFFFFFF, 0.14) : veltaColor(0x21201C, 0.12));
    painter.drawRoundedRect(track, 2, 2);
    double knobX = positionOf(value_);
    painter.setBrush(underMouse() ? palette_.accentHover : palette_.accent);
    // The accent fill runs from the track's left end to the knob's centre.
    painter.drawRoundedRect(QRectF(track.left(), track.top(), knobX - track.left(), track.height()), 2, 2);
    QRectF knob(knobX - knobSize / 2, middle - knobSize / 2, knobSize, knobSize);
    painter.setBrush(veltaOpacity(palette_.shadowStrong, 0.5));
    // The shadow is the knob's ellipse moved 0.8 down and painted first, so the knob covers all
    // but its lower rim.
    painter.drawEllipse(knob.translated(0, 0.8));
    painter.setBrush(QColor(Qt::white));
    painter.setPen(QPen(palette_.pillBorder, palette_.hairline()));
    painter.drawEllipse(knob);
    if (hasFocus()) {
        painter.setPen(QPen(veltaOpacity(palette_.accent, 0.5), 2));
        painter.setBrush(Qt::NoBrush);
        // The focus ring sits 1.5 points outside the knob.
        painter.drawEllipse(knob.adjusted(-1.5, -1.5, 1.5, 1.5));
    }
}

} // namespace tovaro
