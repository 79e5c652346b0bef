/*
 * Implements an animated toggle on top of QAbstractButton's checked state. Clicks reach
 * nextCheckState, which flips the state, starts the knob slide and calls onToggle; setOn does only
 * the first two. knobPosition_ runs from 0 to 1, driven by a QVariantAnimation whose frames
 * repaint the widget, and paintEvent maps it to the knob's x.
 */
#include "ui/kit/VeltaSwitch.h"

#include "ui/kit/VeltaColor.h"
#include "ui/kit/VeltaMotion.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace tovaro {

VeltaSwitch::VeltaSwitch(const VeltaPalette& palette, bool compact, QWidget* parent)
    : QAbstractButton(parent)
    , palette_(palette)
    , compact_(compact)
    , slide_(new QVariantAnimation(this))
{
    setCheckable(true);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // The size is fixed from sizeHint, which already reads compact_ because it is set in the
    // initializer list.
    setFixedSize(sizeHint());
    slide_->setDuration(160);
    slide_->setEasingCurve(QEasingCurve::OutCubic);
    // Each animation frame stores the interpolated position and repaints.
    connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        knobPosition_ = value.toDouble();
        update();
    });
}

QSize VeltaSwitch::sizeHint() const
{
    return compact_ ? QSize(30, 17) : QSize(36, 20);
}

void VeltaSwitch::setOn(bool on)
{
    // A state that is already set returns early and does not restart the slide.
    if (on == isChecked()) return;
    setChecked(on);
    slideTo(on);
}

void VeltaSwitch::setVeltaPalette(const VeltaPalette& palette)
{
    palette_ = palette;
    update();
}

// QAbstractButton calls this on a click in place of its own toggle, so onToggle fires from here
// and never from setOn.
void VeltaSwitch::nextCheckState()
{
    bool on = !isChecked();
    setChecked(on);
    slideTo(on);
    if (onToggle) onToggle(on);
}

void VeltaSwitch::slideTo(bool on)
{
    // Stopping first and starting from the current knobPosition_ lets a quick second click reverse
    // the slide from mid-way instead of jumping.
    slide_->stop();
    // Under reduced motion, or while hidden where no frames would be seen, the knob jumps straight
    // to its end.
    if (VeltaMotion::reduceMotion() || !isVisible()) {
        knobPosition_ = on ? 1 : 0;
        update();
        return;
    }
    slide_->setStartValue(knobPosition_);
    slide_->setEndValue(on ? 1.0 : 0.0);
    slide_->start();
}

QColor VeltaSwitch::trackColor(const VeltaPalette& palette, bool on, bool hovered)
{
    if (on) return hovered ? palette.accentHover : palette.accent;
    return palette.dark ? veltaColor(0xFFFFFF, 0.16) : veltaColor(0x21201C, 0.16);
}

void VeltaSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.45);
    // The track is drawn from sizeHint rather than rect(), matching the fixed size set in the
    // constructor.
    QRectF track(0, 0, sizeHint().width(), sizeHint().height());
    double radius = track.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(track, radius, radius);
    painter.fillPath(shape, trackColor(palette_, isChecked(), underMouse() && isEnabled()));
    if (palette_.highContrast) {
        painter.setPen(QPen(palette_.segBorder, palette_.hairline()));
        painter.drawPath(shape);
    }
    double inset = 2;
    double knob = track.height() - 2 * inset;
    // Example for 36 × 20: the knob is 16 wide, and x runs from 2 at position 0 to 2 + 1 × (36 −
    // 16 − 4) = 18 at position 1. That leaves 2 points clear at either end.
    double x = inset + knobPosition_ * (track.width() - knob - 2 * inset);
    QRectF knobRect(x, inset, knob, knob);
    painter.setPen(Qt::NoPen);
    painter.setBrush(veltaColor(0x000000, 0.18));
    painter.drawEllipse(knobRect.translated(0, 0.6));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knobRect);
}

} // namespace tovaro
