/*
 * Draws a picker's current choice as a rounded field with a chevron at its trailing end, and
 * animates a half-turn of the chevron when the menu opens or closes. setChoice sets the text, the
 * style and the font weight. setOpen drives turning_, whose value handler writes turn_ and
 * repaints. paintEvent reads style_, open_ and turn_ to pick the fill, edge, text colour and
 * chevron angle. sizeHint and paintEvent share padX and chevronSize, so the room for text in the
 * paint matches the width the layout was asked for.
 */
#include "ui/qt/PickerFieldLabel.h"

#include "ui/kit/VeltaColor.h"
#include "ui/kit/VeltaFont.h"
#include "ui/kit/VeltaMetrics.h"
#include "ui/kit/VeltaMotion.h"
#include "ui/kit/VeltaSymbols.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace tovaro {

namespace {
// Inset on both sides: it sets the text's left edge and the chevron's distance from the right
// edge.
constexpr double padX = 11;
constexpr double chevronSize = 9.5;
} // namespace

PickerFieldLabel::PickerFieldLabel(const VeltaPalette& palette, double height, QWidget* parent)
    : QAbstractButton(parent)
    , palette_(palette)
    , height_(height)
    , turning_(new QVariantAnimation(this))
{
    // Hover events make underMouse changes repaint, so fillColor can switch to the hover fill.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(veltaFont(12.5, QFont::Medium));
    turning_->setDuration(140);
    turning_->setEasingCurve(QEasingCurve::OutCubic);
    // Each animation step stores the value as turn_ and repaints, so paintEvent turns the chevron
    // by 180 * turn_ degrees.
    connect(turning_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        turn_ = value.toDouble();
        update();
    });
}

void PickerFieldLabel::setChoice(const QString& text, Style style)
{
    // Skips the font reset and the repaint when neither the text nor the style changed.
    if (text == this->text() && style == style_) return;
    setText(text);
    style_ = style;
    // Setting the font also changes what sizeHint measures, so an empty-style text measures
    // narrower.
    setFont(veltaFont(12.5, style == Style::empty ? QFont::Normal : QFont::Medium));
    update();
}

void PickerFieldLabel::setOpen(bool open)
{
    if (open == open_) return;
    open_ = open;
    // Stopping first lets a reversal start from the current angle: closing at turn_ 0.6 animates
    // from 0.6 to 0 instead of jumping.
    turning_->stop();
    // With reduced motion, or while hidden, the chevron jumps straight to its end angle.
    if (VeltaMotion::reduceMotion() || !isVisible()) {
        turn_ = open ? 1 : 0;
        update();
        return;
    }
    turning_->setStartValue(turn_);
    turning_->setEndValue(open ? 1.0 : 0.0);
    turning_->start();
}

void PickerFieldLabel::setVeltaPalette(const VeltaPalette& palette)
{
    palette_ = palette;
    update();
}

QSize PickerFieldLabel::sizeHint() const
{
    // For a 60-wide text: 60 + 22 + 9.5 + 8 = 99.5, rounded up to 100.
    double width = QFontMetricsF(font()).horizontalAdvance(text()) + 2 * padX + chevronSize + 8;
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height_)));
}

QSize PickerFieldLabel::minimumSizeHint() const
{
    // The minimum keeps 40 for text: 22 + 9.5 + 40 = 71.5, which the cast truncates to 71.
    return QSize(static_cast<int>(2 * padX + chevronSize + 40), static_cast<int>(std::ceil(height_)));
}

QColor PickerFieldLabel::fillColor() const
{
    if (style_ == Style::recording) return palette_.accentSoft;
    return underMouse() || open_ ? palette_.fieldHover : palette_.fieldBg;
}

QColor PickerFieldLabel::textColor() const
{
    switch (style_) {
    case Style::recording:
        return palette_.accentSoftFg;
    case Style::empty:
        return palette_.inkMuted;
    case Style::action:
        break;
    }
    return palette_.text;
}

void PickerFieldLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.45);
    // The field is at most height_ tall and is centred when the widget is taller. The 0.25 and 0.5
    // insets keep the hairline edge inside the widget.
    double h = std::min<double>(height_, height());
    QRectF area(0.25, (height() - h) / 2 + 0.25, width() - 0.5, h - 0.5);
    QPainterPath shape;
    shape.addRoundedRect(area, VeltaMetrics::controlRadius, VeltaMetrics::controlRadius);
    painter.fillPath(shape, fillColor());
    QColor edge = style_ == Style::recording ? veltaOpacity(palette_.accent, 0.5)
        : open_                              ? palette_.cardBorder
                                             : palette_.cardHairline;
    painter.setPen(QPen(edge, palette_.hairline()));
    painter.drawPath(shape);

    QRectF textBox = area.adjusted(padX, 0, -(padX + chevronSize + 6), 0);
    painter.setFont(font());
    painter.setPen(textColor());
    QString shown = QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, textBox.width());
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, shown);

    QRectF chevron(0, 0, chevronSize, chevronSize);
    chevron.moveCenter(QPointF(area.right() - padX - chevronSize / 2, area.center().y()));
    painter.save();
    // Rotates about the chevron's own centre. save and restore keep this transform out of later
    // painting.
    painter.translate(chevron.center());
    painter.rotate(180 * turn_);
    painter.translate(-chevron.center());
    paintVeltaSymbol(painter, "chevron.down", chevron, open_ ? palette_.text : palette_.inkMuted);
    painter.restore();
}

} // namespace tovaro
