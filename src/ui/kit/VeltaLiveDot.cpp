/*
 * Draws a filled dot centred in a square widget twice its diameter and, while pulsing, a
 * translucent halo behind it driven by one eased animation. Each animation frame stores its value,
 * 0 to 1, as the phase and repaints. When a run finishes, its direction flips and it starts again,
 * so the phase keeps going 0 to 1 to 0. setPulse is the one switch: it honours reduce motion and,
 * when turned off, stops the animation and clears the phase.
 */
#include "ui/kit/VeltaLiveDot.h"

#include "ui/kit/VeltaColor.h"
#include "ui/kit/VeltaMotion.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace tovaro {

namespace {
// The halo may grow to this multiple of the dot; the widget keeps room for it.
constexpr double haloScale = 2.0;
} // namespace

VeltaLiveDot::VeltaLiveDot(const QColor& color, double size, bool pulse, QWidget* parent)
    : QWidget(parent)
    , color_(color)
    , size_(size)
    , breath_(new QVariantAnimation(this))
{
    // The widget is fixed at the hint. For example, size 6.5 gives ceil(13.0) = 13 pixels square,
    // which leaves room for the halo at its largest.
    setFixedSize(sizeHint());
    breath_->setDuration(750);
    breath_->setEasingCurve(QEasingCurve::InOutSine);
    breath_->setStartValue(0.0);
    breath_->setEndValue(1.0);
    connect(breath_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        phase_ = value.toDouble();
        update();
    });
    // Back and forth: each run ends by turning round.
    connect(breath_, &QVariantAnimation::finished, this, [this] {
        // Once pulsing is off, a finished run is neither reversed nor restarted.
        if (!pulse_) return;
        breath_->setDirection(breath_->direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                                  : QAbstractAnimation::Forward);
        breath_->start();
    });
    setPulse(pulse);
}

QSize VeltaLiveDot::sizeHint() const
{
    int side = static_cast<int>(std::ceil(size_ * haloScale));
    return QSize(side, side);
}

void VeltaLiveDot::setColor(const QColor& color)
{
    if (color == color_) return;
    color_ = color;
    update();
}

void VeltaLiveDot::setPulse(bool pulse)
{
    // Reduce motion overrides the request, so with it on the dot never breathes and isPulsing
    // reports false.
    pulse_ = pulse && !VeltaMotion::reduceMotion();
    if (pulse_) {
        if (breath_->state() != QAbstractAnimation::Running) breath_->start();
    } else {
        breath_->stop();
        phase_ = 0;
        // The repaint removes the halo from the last frame, since paintEvent draws the halo only
        // while pulse_ is set.
        update();
    }
}

bool VeltaLiveDot::isPulsing() const
{
    // Reads the animation itself rather than the requested flag, so with reduce motion on this
    // stays false after setPulse(true).
    return breath_->state() == QAbstractAnimation::Running;
}

void VeltaLiveDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QPointF centre = QRectF(rect()).center();
    if (pulse_) {
        // The radius grows from the dot's radius up to haloScale times it. Size 6.5 at phase 0.5
        // gives 3.25 × 1.5 = 4.875.
        double radius = size_ / 2 * (1 + phase_ * (haloScale - 1));
        // Alpha falls from 0.35 to zero as the halo grows, so it is gone at its widest.
        painter.setBrush(veltaOpacity(color_, 0.35 * (1 - phase_)));
        painter.drawEllipse(centre, radius, radius);
    }
    // Drawn last so the solid dot sits over the halo.
    painter.setBrush(color_);
    painter.drawEllipse(centre, size_ / 2, size_ / 2);
}

} // namespace tovaro
