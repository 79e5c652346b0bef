/*
 * Draws a rounded track split into equal option slots, with a thumb behind the selected slot and a
 * hover tint behind the slot under the pointer. The selection is an int index, but the thumb's
 * position is a double that an eased animation moves between slots, so the thumb can rest partway.
 * Clicks and the Left and Right keys go through choose, which sets the selection, starts the slide
 * and reports the value through onSelect. setSelection moves the thumb without reporting.
 */
#include "ui/kit/VeltaSegmentedControl.h"

#include "ui/kit/VeltaFont.h"
#include "ui/kit/VeltaMotion.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace tovaro {

namespace {
// The gap, in pixels, between the track's edge and the slots on every side.
constexpr double trackInset = 2;
}

VeltaSegmentedControl::VeltaSegmentedControl(const VeltaPalette& palette, std::vector<VeltaSegmentedOption> options,
    bool flushInPill, bool compact, QWidget* parent)
    : QWidget(parent)
    , palette_(palette)
    , options_(std::move(options))
    , flushInPill_(flushInPill)
    , compact_(compact)
    , slide_(new QVariantAnimation(this))
{
    setMouseTracking(true);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setFont(veltaFont(compact_ ? 11.5 : 12.5, QFont::Medium));
    slide_->setDuration(180);
    slide_->setEasingCurve(QEasingCurve::OutCubic);
    // Each frame stores the fractional slot index and repaints.
    connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        thumbIndex_ = value.toDouble();
        update();
    });
}

QString VeltaSegmentedControl::selection() const
{
    // An empty list yields an empty string instead of indexing.
    return options_.empty() ? QString() : options_[static_cast<std::size_t>(selected_)].value;
}

void VeltaSegmentedControl::setSelection(const QString& value)
{
    for (std::size_t i = 0; i < options_.size(); ++i) {
        // This never calls onSelect. If several options share the value, the loop ends on the last
        // of them.
        if (options_[i].value == value && static_cast<int>(i) != selected_) {
            selected_ = static_cast<int>(i);
            slideTo(selected_);
        }
    }
}

void VeltaSegmentedControl::setVeltaPalette(const VeltaPalette& palette)
{
    palette_ = palette;
    update();
}

QSize VeltaSegmentedControl::sizeHint() const
{
    QFontMetricsF metrics(font());
    double widest = 0;
    for (const auto& option : options_) widest = std::max(widest, metrics.horizontalAdvance(option.title));
    // Each slot is as wide as the widest title plus padding. Titles 40 and 62 wide give
    // non-compact slots of 86 and a hint of ceil(86 × 2 + 4) = 176.
    double optionWidth = widest + (compact_ ? 16 : 24);
    int height = compact_ ? 24 : 30;
    return QSize(static_cast<int>(std::ceil(optionWidth * options_.size() + 2 * trackInset)), height);
}

QRectF VeltaSegmentedControl::optionRect(int index) const
{
    if (options_.empty()) return {};
    // Slots split the inner width evenly, whatever the titles. A 176-wide control gives slots of
    // 86 starting at x 2 and x 88.
    double width = (this->width() - 2 * trackInset) / static_cast<double>(options_.size());
    return QRectF(trackInset + index * width, trackInset, width, height() - 2 * trackInset);
}

int VeltaSegmentedControl::indexAt(const QPointF& point) const
{
    for (std::size_t i = 0; i < options_.size(); ++i) {
        if (optionRect(static_cast<int>(i)).contains(point)) return static_cast<int>(i);
    }
    // -1 means the point lies in the inset margin or outside; choose ignores it and hover clears.
    return -1;
}

void VeltaSegmentedControl::choose(int index)
{
    if (index < 0 || index >= static_cast<int>(options_.size())) return;
    if (index != selected_) {
        selected_ = index;
        slideTo(index);
    }
    // Fires even if the index was already selected, so clicking the current option still reports
    // it.
    if (onSelect) onSelect(options_[static_cast<std::size_t>(index)].value);
}

void VeltaSegmentedControl::slideTo(int index)
{
    // Stopping first lets a new slide start from wherever the thumb now sits, even mid-animation.
    slide_->stop();
    // With reduce motion on, or while hidden, the thumb jumps straight to the slot.
    if (VeltaMotion::reduceMotion() || !isVisible()) {
        thumbIndex_ = index;
        update();
        return;
    }
    slide_->setStartValue(thumbIndex_);
    slide_->setEndValue(static_cast<double>(index));
    slide_->start();
}

void VeltaSegmentedControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.45);
    QRectF track = QRectF(rect());
    double radius = compact_ ? 7 : 9;
    QPainterPath trackShape;
    trackShape.addRoundedRect(track, radius, radius);
    painter.fillPath(trackShape, palette_.segTrack);
    if (!flushInPill_) {
        painter.setPen(QPen(palette_.segBorder, palette_.hairline()));
        painter.drawPath(trackShape);
    }
    if (hovered_ >= 0 && hovered_ != selected_) {
        QPainterPath hover;
        // Corner radii shrink by the inset so hover and thumb sit concentric with the track's
        // corners.
        hover.addRoundedRect(optionRect(hovered_), radius - trackInset, radius - trackInset);
        painter.fillPath(hover, palette_.segHover);
    }
    if (!options_.empty()) {
        // Slot 0 shifted by a fractional number of slot widths: thumbIndex_ 1.5 puts the thumb
        // halfway between slots 1 and 2.
        QRectF thumb = optionRect(0).translated(thumbIndex_ * optionRect(0).width(), 0);
        QPainterPath thumbShape;
        thumbShape.addRoundedRect(thumb, radius - trackInset, radius - trackInset);
        // A copy shifted down 0.8 is filled first as the thumb's shadow.
        painter.fillPath(thumbShape.translated(0, 0.8), palette_.segThumbShadow);
        painter.fillPath(thumbShape, palette_.segThumb);
        painter.setPen(QPen(palette_.segHighlight, palette_.hairline()));
        painter.drawPath(thumbShape);
    }
    for (std::size_t i = 0; i < options_.size(); ++i) {
        bool chosen = static_cast<int>(i) == selected_;
        painter.setPen(chosen ? palette_.text : palette_.inkSecondary);
        painter.drawText(optionRect(static_cast<int>(i)), Qt::AlignCenter, options_[i].title);
    }
    if (hasFocus()) {
        painter.setPen(QPen(palette_.accent, 1.5));
        painter.setBrush(Qt::NoBrush);
        // Inset by half the 1.5 pen width so the ring stays inside the widget.
        painter.drawRoundedRect(track.adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
    }
}

void VeltaSegmentedControl::mouseMoveEvent(QMouseEvent* event)
{
    int index = indexAt(event->position());
    if (index != hovered_) {
        hovered_ = index;
        update();
    }
}

void VeltaSegmentedControl::mouseReleaseEvent(QMouseEvent* event)
{
    // Picks the slot under the release point, so pressing one slot and releasing on another
    // chooses the second.
    if (event->button() == Qt::LeftButton) choose(indexAt(event->position()));
}

void VeltaSegmentedControl::leaveEvent(QEvent*)
{
    hovered_ = -1;
    update();
}

void VeltaSegmentedControl::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Left && selected_ > 0) {
        choose(selected_ - 1);
    } else if (event->key() == Qt::Key_Right && selected_ + 1 < static_cast<int>(options_.size())) {
        choose(selected_ + 1);
    } else {
        // Other keys, and arrows at either end, pass on to QWidget.
        QWidget::keyPressEvent(event);
    }
}

} // namespace tovaro
