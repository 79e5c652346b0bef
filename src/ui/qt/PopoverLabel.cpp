/*
 * Paints one line of text in a set colour and elides it to whatever width the layout gives.
 * sizeHint asks for the full text width and minimumSizeHint only for an ellipsis, so layouts can
 * squeeze the label down to "…". The setters skip unchanged text or colour, so repeated refreshes
 * cost nothing.
 */
#include "ui/qt/PopoverLabel.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace tovaro {

PopoverLabel::PopoverLabel(const QFont& font, const QColor& color, Qt::TextElideMode elide, QWidget* parent)
    : QWidget(parent)
    , color_(color)
    , elide_(elide)
{
    setFont(font);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void PopoverLabel::setText(const QString& text)
{
    // Identical text triggers neither a relayout nor a repaint.
    if (text == text_) return;
    text_ = text;
    updateGeometry();
    update();
}

void PopoverLabel::setColor(const QColor& color)
{
    if (color == color_) return;
    color_ = color;
    update();
}

void PopoverLabel::setLabelFont(const QFont& font)
{
    // Always relayouts, because new font metrics change both hints.
    setFont(font);
    updateGeometry();
    update();
}

QSize PopoverLabel::sizeHint() const
{
    QFontMetricsF metrics(font());
    // The rounded-up advance plus one: an advance of 52.3 asks for 54.
    return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(text_))) + 1,
        static_cast<int>(std::ceil(metrics.height())));
}

QSize PopoverLabel::minimumSizeHint() const
{
    QFontMetricsF metrics(font());
    // The narrowest a label may get is a lone ellipsis.
    return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(QStringLiteral("…")))) + 1,
        static_cast<int>(std::ceil(metrics.height())));
}

void PopoverLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(color_);
    // Elision is redone on every paint from the current width.
    QString shown = QFontMetricsF(font()).elidedText(text_, elide_, width());
    painter.drawText(QRectF(rect()), Qt::AlignVCenter | Qt::AlignLeft, shown);
}

} // namespace tovaro
