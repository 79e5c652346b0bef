/*
 * Paints a text button by hand. content() packs the title, symbols, font and icon size into a
 * VeltaButtonContent that sizeHint measures and paintEvent draws, so the size and the drawing
 * agree. fillColor and contentColor pick colours from the highlighted, destructive, hover and
 * pressed states.
 */
#include "ui/kit/VeltaGlassButton.h"

#include "ui/kit/VeltaColor.h"
#include "ui/kit/VeltaFont.h"
#include "ui/kit/VeltaMetrics.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tovaro {

VeltaGlassButton::VeltaGlassButton(const VeltaPalette& palette, const QString& title, Options options, QWidget* parent)
    : QAbstractButton(parent)
    , palette_(palette)
    , options_(std::move(options))
{
    setText(title);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFont(veltaFont(options_.fontSize, QFont::Medium));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void VeltaGlassButton::setVeltaPalette(const VeltaPalette& palette)
{
    palette_ = palette;
    update();
}

void VeltaGlassButton::setHighlighted(bool highlighted)
{
    if (options_.highlighted == highlighted) return;
    options_.highlighted = highlighted;
    update();
}

void VeltaGlassButton::setTitle(const QString& title)
{
    if (text() == title) return;
    setText(title);
    // The preferred width follows the title, so layouts are told to ask again.
    updateGeometry();
    update();
}

VeltaButtonContent VeltaGlassButton::content() const
{
    VeltaButtonContent content;
    content.title = text();
    content.leadingSymbol = options_.systemImage;
    content.trailingSymbol = options_.trailingImage;
    content.font = font();
    content.iconSize = options_.fontSize;
    return content;
}

QSize VeltaGlassButton::sizeHint() const
{
    // e.g. content 60 wide with padX 12 gives a width of 84 and the options' height, both rounded
    // up.
    return QSize(static_cast<int>(std::ceil(content().width() + 2 * options_.padX)),
        static_cast<int>(std::ceil(options_.height)));
}

QColor VeltaGlassButton::fillColor() const
{
    bool hovered = underMouse() && isEnabled();
    // highlighted wins over every other state; a destructive button shows dangerBg only while
    // hovered, not when merely pressed.
    if (options_.highlighted) return palette_.accentSoft;
    if (options_.destructive && hovered) return palette_.dangerBg;
    return hovered || isDown() ? palette_.fieldHover : palette_.fieldBg;
}

QColor VeltaGlassButton::contentColor() const
{
    // For content, destructive wins over highlighted, the reverse of the fill.
    if (options_.destructive) return palette_.danger;
    if (options_.highlighted) return palette_.accentSoftFg;
    return palette_.text;
}

void VeltaGlassButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.45);
    // The shape is at most the options' height and is centred vertically in a taller widget.
    double height = std::min<double>(options_.height, this->height());
    QRectF area(0, (this->height() - height) / 2, width(), height);
    double radius = options_.capsule ? height / 2 : VeltaMetrics::controlRadius;
    QPainterPath shape;
    // The quarter-point inset keeps the hairline edge inside the widget.
    shape.addRoundedRect(area.adjusted(0.25, 0.25, -0.25, -0.25), radius, radius);
    painter.fillPath(shape, fillColor());
    QColor edge = options_.highlighted ? veltaOpacity(palette_.accent, 0.45) : palette_.pillBorder;
    painter.setPen(QPen(edge, palette_.hairline()));
    painter.drawPath(shape);
    content().paint(painter, area.adjusted(options_.padX, 0, -options_.padX, 0), contentColor());
}

} // namespace tovaro
