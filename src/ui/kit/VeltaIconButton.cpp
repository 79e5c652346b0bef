/*
 * Paints a square button for one symbol by hand: options set its size and look, and the fill, edge
 * and icon colour follow the active, hover, pressed and bordered states at paint time.
 */
#include "ui/kit/VeltaIconButton.h"

#include "ui/kit/VeltaSymbols.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tovaro {

VeltaIconButton::VeltaIconButton(
    const VeltaPalette& palette, std::string systemImage, const QString& helpText, Options options, QWidget* parent)
    : QAbstractButton(parent)
    , palette_(palette)
    , systemImage_(std::move(systemImage))
    , options_(options)
{
    setToolTip(helpText);
    setAccessibleName(helpText);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // The size is fixed once from options.size; none of the setters here change it.
    setFixedSize(sizeHint());
}

void VeltaIconButton::setVeltaPalette(const VeltaPalette& palette)
{
    palette_ = palette;
    update();
}

void VeltaIconButton::setActive(bool active)
{
    if (options_.active == active) return;
    options_.active = active;
    update();
}

void VeltaIconButton::setSystemImage(std::string systemImage)
{
    systemImage_ = std::move(systemImage);
    update();
}

QSize VeltaIconButton::sizeHint() const
{
    int side = static_cast<int>(std::ceil(options_.size));
    return QSize(side, side);
}

QColor VeltaIconButton::iconColor() const
{
    if (options_.active) return palette_.accentSoftFg;
    return underMouse() && isEnabled() ? palette_.text : palette_.inkSecondary;
}

void VeltaIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.45);
    QRectF area = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    // Corners are at most 8 points and at most half the height; e.g. the default 28 gives 8, and a
    // 14-point button gives 6.75.
    double radius = std::min(8.0, area.height() / 2);
    QPainterPath shape;
    shape.addRoundedRect(area, radius, radius);
    bool hovered = underMouse() && isEnabled();
    // Priority is active, then hovered or pressed, then bordered; a plain button at rest has no
    // fill.
    if (options_.active)
        painter.fillPath(shape, palette_.accentSoft);
    else if (hovered || isDown())
        painter.fillPath(shape, palette_.fieldHover);
    else if (options_.bordered)
        painter.fillPath(shape, palette_.fieldBg);
    // Only bordered or active buttons get an edge, in accent when active.
    if (options_.bordered || options_.active) {
        painter.setPen(QPen(options_.active ? palette_.accent : palette_.pillBorder, palette_.hairline()));
        painter.drawPath(shape);
    }
    // The symbol is iconSize square and centred, whatever the button's size.
    QRectF icon(0, 0, options_.iconSize, options_.iconSize);
    icon.moveCenter(area.center());
    paintVeltaSymbol(painter, systemImage_, icon, iconColor());
}

} // namespace tovaro
