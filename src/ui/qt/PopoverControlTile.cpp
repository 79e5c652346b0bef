/*
 * Paints one fixed-height control tile from a ControlTile value. setTile stores the value, sets
 * the button text from its title and disables the button when asked. paintEvent draws a rounded
 * background, plus a tint overlay and a tinted edge when active. It also draws a circular symbol
 * badge, the title and subtitle lines, and, when the value asks, a chevron or a level bar. The
 * tint comes from toneColor.
 */
#include "ui/qt/PopoverControlTile.h"

#include "ui/kit/VeltaColor.h"
#include "ui/kit/VeltaFont.h"
#include "ui/kit/VeltaSymbols.h"
#include "ui/qt/PopoverText.h"
#include "ui/qt/PopoverToneColor.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace tovaro {

PopoverControlTile::PopoverControlTile(const VeltaPalette& palette, QWidget* parent)
    : QAbstractButton(parent)
    , palette_(palette)
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Fixed to the class constant of 58, so layouts cannot stretch the tile vertically.
    setFixedHeight(height);
}

void PopoverControlTile::setTile(const ControlTile& tile)
{
    tile_ = tile;
    setText(qtText(tile.title));
    // A disabled QAbstractButton gets no clicks; paintEvent also draws it at half opacity.
    setEnabled(!tile.disabled);
    update();
}

QColor PopoverControlTile::tintColor() const
{
    return toneColor(palette_, tile_.tint);
}

QSize PopoverControlTile::sizeHint() const
{
    return QSize(150, height);
}

QSize PopoverControlTile::minimumSizeHint() const
{
    return QSize(10, height);
}

void PopoverControlTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.5);
    const QColor tint = tintColor();
    // A disabled tile never shows the hover fill.
    const bool hovered = underMouse() && isEnabled();
    QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(area, 13, 13);
    painter.fillPath(shape, hovered ? palette_.fieldHover : palette_.fieldBg);
    // Laid over the base fill: 16% tint in dark mode, 10% in light.
    if (tile_.active) painter.fillPath(shape, veltaOpacity(tint, palette_.dark ? 0.16 : 0.10));
    QColor edge = tile_.active ? veltaOpacity(tint, 0.45)
                               : (palette_.highContrast ? palette_.cardBorder : palette_.cardHairline);
    painter.setPen(QPen(edge, palette_.hairline()));
    painter.drawPath(shape);

    // Symbol badge: filled with the tint when active, a soft tint otherwise.
    QRectF badge(10, (height - 28) / 2.0, 28, 28);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tile_.active ? tint : veltaOpacity(tint, palette_.dark ? 0.18 : 0.12));
    painter.drawEllipse(badge);
    // A 14-point glyph inside the 28-point badge, inset 7 on each side.
    QRectF glyph = badge.adjusted(7, 7, -7, -7);
    paintVeltaSymbol(painter, tile_.symbol, glyph, tile_.active ? QColor(Qt::white) : tint);

    // Text starts 9 after the badge: 10 + 28 + 9 = 47.
    double textLeft = badge.right() + 9;
    // Reserves 22 on the right for the chevron when the tile opens a menu, otherwise 10.
    double textRight = area.right() - (tile_.opensMenu ? 22 : 10);
    QFont titleFont = veltaFont(12.5, QFont::DemiBold);
    QFont subtitleFont = veltaFont(10.5);
    painter.setFont(titleFont);
    painter.setPen(palette_.text);
    QFontMetricsF titleMetrics(titleFont);
    painter.drawText(QRectF(textLeft, 11, textRight - textLeft, 18), Qt::AlignLeft | Qt::AlignVCenter,
        titleMetrics.elidedText(text(), Qt::ElideRight, textRight - textLeft));
    painter.setFont(subtitleFont);
    painter.setPen(tile_.active ? tint : palette_.inkMuted);
    QFontMetricsF subtitleMetrics(subtitleFont);
    painter.drawText(QRectF(textLeft, 30, textRight - textLeft, 16), Qt::AlignLeft | Qt::AlignVCenter,
        subtitleMetrics.elidedText(qtText(tile_.subtitle), Qt::ElideRight, textRight - textLeft));

    if (tile_.opensMenu)
        paintVeltaSymbol(
            painter, "chevron.down", QRectF(area.right() - 20, height / 2.0 - 5, 10, 10), palette_.inkMuted);
    // The bar is drawn only when level holds a value. The fill is the track width times that
    // value: 0.5 on a 100-wide track fills 50.
    if (tile_.level) {
        // A 3-high track with its top at 58 - 9 = 49.
        QRectF track(textLeft, height - 9, textRight - textLeft, 3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(veltaOpacity(tint, 0.18));
        painter.drawRoundedRect(track, 1.5, 1.5);
        painter.setBrush(tint);
        painter.drawRoundedRect(
            QRectF(track.left(), track.top(), track.width() * *tile_.level, track.height()), 1.5, 1.5);
    }
}

} // namespace tovaro
