/*
 * Paints a translucent rounded rectangle filling the widget in a given colour, which setFill
 * replaces and repaints; mouse events pass through to the widgets beneath.
 */
#include "ui/kit/VeltaVisualEffectBlur.h"

#include <QPainter>
#include <QPainterPath>

namespace tovaro {

VeltaVisualEffectBlur::VeltaVisualEffectBlur(const QColor& fill, double cornerRadius, QWidget* parent)
    : QWidget(parent)
    , fill_(fill)
    , cornerRadius_(cornerRadius)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void VeltaVisualEffectBlur::setFill(const QColor& fill)
{
    fill_ = fill;
    update();
}

void VeltaVisualEffectBlur::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The radius is applied to the widget's full rect, so the shape follows every resize.
    shape.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
    painter.fillPath(shape, fill_);
}

} // namespace tovaro
