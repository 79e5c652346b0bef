/*
 * Paints a capsule-shaped button whose fill follows the pressed and hover state. Its title,
 * leading symbol and dot come from a VeltaButtonContent, rebuilt from the options and the current
 * font at each size query and paint. A tint override, when set, replaces the palette's three
 * accent colours.
 */
#include "ui/kit/VeltaPrimaryPillButton.h"

#include "ui/kit/VeltaColor.h"
#include "ui/kit/VeltaFont.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tovaro {

VeltaPrimaryPillButton::VeltaPrimaryPillButton(
    const VeltaPalette& palette, const QString& title, Options options, QWidget* parent)
    : QAbstractButton(parent)
    , palette_(palette)
    , options_(std::move(options))
{
    setText(title);
    // Makes Qt repaint on enter and leave, which the hover shade in fillColor needs.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFont(veltaFont(options_.fontSize, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void VeltaPrimaryPillButton::setVeltaPalette(const VeltaPalette& palette)
{
    palette_ = palette;
    update();
}

VeltaButtonContent VeltaPrimaryPillButton::content() const
{
    VeltaButtonContent content;
    content.title = text();
    content.leadingSymbol = options_.systemImage;
    content.dotColor = options_.dotColor;
    content.font = font();
    content.iconSize = options_.fontSize;
    return content;
}

void VeltaPrimaryPillButton::setTitle(const QString& title)
{
    if (text() == title) return;
    setText(title);
    // A new title can change the hinted width, so layouts must ask again.
    updateGeometry();
    update();
}

void VeltaPrimaryPillButton::setTintOverride(std::optional<QColor> tint)
{
    if (options_.tintOverride == tint) return;
    options_.tintOverride = tint;
    update();
}

QSize VeltaPrimaryPillButton::sizeHint() const
{
    // Content plus padding on each side, rounded up. Content 60.2 with padX 14 gives ceil(88.2) =
    // 89.
    return QSize(static_cast<int>(std::ceil(content().width() + 2 * options_.padX)),
        static_cast<int>(std::ceil(options_.height)));
}

QColor VeltaPrimaryPillButton::fillColor() const
{
    if (options_.tintOverride) {
        QColor tint = *options_.tintOverride;
        // Pressed wins over hover. The tint's brightness is divided by 1.15 while pressed and
        // multiplied by 1.08 under the pointer.
        return isDown() ? tint.darker(115) : underMouse() ? tint.lighter(108) : tint;
    }
    return isDown() ? palette_.accentPressed : underMouse() ? palette_.accentHover : palette_.accent;
}

void VeltaPrimaryPillButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.45);
    // The pill never grows past options_.height. In a taller widget it is centred, so height 34 in
    // 40 pixels starts at y 3.
    double height = std::min<double>(options_.height, this->height());
    QRectF pill(0, (this->height() - height) / 2, width(), height);
    QPainterPath shape;
    shape.addRoundedRect(pill, height / 2, height / 2);
    painter.fillPath(shape, fillColor());
    // A faint light edge on top keeps the pill from looking flat on the ambient background.
    painter.setPen(QPen(veltaColor(0xFFFFFF, 0.18), 1.0));
    painter.drawPath(shape);
    // Content is drawn in white inside the horizontal padding, whatever the fill colour.
    content().paint(painter, pill.adjusted(options_.padX, 0, -options_.padX, 0), Qt::white);
}

} // namespace tovaro
