/*
 * Draws a capsule label: a rounded rectangle whose corner radius is half its height, with a border
 * stroked only when the border colour has some opacity. The text, symbol and dot are laid out
 * through a VeltaButtonContent built from the text and style. sizeHint and paintEvent both use
 * content(), so the measured width matches what is painted.
 */
#include "ui/kit/VeltaBadge.h"

#include "ui/kit/VeltaFont.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tovaro {

VeltaBadge::VeltaBadge(const QString& text, Style style, QWidget* parent)
    : QWidget(parent)
    , text_(text)
    , style_(std::move(style))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void VeltaBadge::setText(const QString& text)
{
    // An unchanged text skips the relayout and repaint.
    if (text == text_) return;
    text_ = text;
    updateGeometry();
    update();
}

void VeltaBadge::setStyle(Style style)
{
    style_ = std::move(style);
    updateGeometry();
    update();
}

VeltaButtonContent VeltaBadge::content() const
{
    VeltaButtonContent content;
    content.title = text_;
    content.leadingSymbol = style_.systemImage;
    content.dotColor = style_.dotColor;
    content.font
        = style_.monospaced ? veltaMonoFont(style_.fontSize, QFont::Medium) : veltaFont(style_.fontSize, QFont::Medium);
    content.iconSize = style_.fontSize;
    content.dotSize = 5.5;
    content.spacing = 4;
    return content;
}

QSize VeltaBadge::sizeHint() const
{
    // Content width plus padding on both sides, rounded up; e.g. content 37.2 wide with padX 8
    // gives 54. The height comes from the style, not the font.
    return QSize(
        static_cast<int>(std::ceil(content().width() + 2 * style_.padX)), static_cast<int>(std::ceil(style_.height)));
}

void VeltaBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by a quarter point so the half-point border stroke stays within the widget. The
    // capsule height is capped at the style height when the widget is taller.
    QRectF area(0.25, 0.25, width() - 0.5, std::min<double>(style_.height, height()) - 0.5);
    QPainterPath shape;
    shape.addRoundedRect(area, area.height() / 2, area.height() / 2);
    painter.fillPath(shape, style_.background);
    if (style_.border.alpha() > 0) {
        painter.setPen(QPen(style_.border, 0.5));
        painter.drawPath(shape);
    }
    content().paint(painter, area.adjusted(style_.padX, 0, -style_.padX, 0), style_.foreground);
}

} // namespace tovaro
