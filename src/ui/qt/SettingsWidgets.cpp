/*
 * Implements small painted pieces for the settings screens: a symbol tile, wrapping text, a
 * hairline, a status dot and a level bar. The painted widgets store their own copy of the palette
 * given at construction, so later palette changes do not reach them. Setters store the new value
 * and call update() to schedule a repaint. The tile, dot and bar fix their size to the requested
 * size rounded up.
 */
#include "ui/qt/SettingsWidgets.h"

#include "ui/kit/VeltaColor.h"
#include "ui/kit/VeltaSymbols.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tovaro {

SymbolTile::SymbolTile(const VeltaPalette& palette, std::string symbol, double size, double iconSize, QWidget* parent)
    : QWidget(parent)
    , palette_(palette)
    , symbol_(std::move(symbol))
    , iconSize_(iconSize)
    , tint_(palette.inkSecondary)
{
    // Rounding up keeps a fractional size from clipping the shape: 25.5 gives 26.
    int side = static_cast<int>(std::ceil(size));
    setFixedSize(side, side);
}

void SymbolTile::setSymbol(std::string symbol)
{
    symbol_ = std::move(symbol);
    update();
}

void SymbolTile::setTint(const QColor& tint)
{
    tint_ = tint;
    update();
}

void SymbolTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A quarter pixel is taken off every side so the outline's stroke is not cut off by the
    // widget's edge.
    QRectF area = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    QPainterPath shape;
    // The radius is capped at 9. For a 20-wide tile the area is 19.5 wide, so the radius is 5.46.
    double radius = std::min(9.0, area.width() * 0.28);
    shape.addRoundedRect(area, radius, radius);
    painter.fillPath(shape, palette_.fieldBg);
    painter.setPen(QPen(palette_.cardHairline, palette_.hairline()));
    painter.drawPath(shape);
    QRectF icon(0, 0, iconSize_, iconSize_);
    icon.moveCenter(area.center());
    paintVeltaSymbol(painter, symbol_, icon, tint_);
}

WrappedText::WrappedText(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
    : QLabel(text, parent)
{
    setWordWrap(true);
    setFont(font);
    // Plain text, so markup in the string is shown as written.
    setTextFormat(Qt::PlainText);
    setColor(color);
    // The parent's card shows through behind the text.
    setAttribute(Qt::WA_TranslucentBackground);
}

void WrappedText::setColor(const QColor& color)
{
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, color);
    setPalette(colors);
}

Hairline::Hairline(const VeltaPalette& palette, double inset, QWidget* parent)
    : QWidget(parent)
    , palette_(palette)
    , inset_(inset)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Hairline::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // High contrast draws the stronger card border colour.
    painter.setPen(QPen(palette_.highContrast ? palette_.cardBorder : palette_.cardHairline, palette_.hairline()));
    // A y of 0.5 centres the line on the widget's single pixel row, and inset_ pulls in both ends.
    painter.drawLine(QPointF(inset_, 0.5), QPointF(width() - inset_, 0.5));
}

StatusDot::StatusDot(const QColor& color, double size, QWidget* parent)
    : QWidget(parent)
    , color_(color)
    , size_(size)
{
    int side = static_cast<int>(std::ceil(size));
    setFixedSize(side, side);
}

void StatusDot::setColor(const QColor& color)
{
    color_ = color;
    update();
}

void StatusDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_);
    // The dot is centred because the rounded-up side can exceed size_: a size of 7.5 gives a side
    // of 8 and an offset of 0.25.
    painter.drawEllipse(QRectF((width() - size_) / 2, (height() - size_) / 2, size_, size_));
}

LevelBar::LevelBar(const VeltaPalette& palette, double width, double height, QWidget* parent)
    : QWidget(parent)
    , palette_(palette)
    , color_(palette.live)
{
    setFixedSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
}

void LevelBar::setLevel(double level)
{
    level = std::clamp(level, 0.0, 1.0);
    // After clamping, an unchanged level skips the repaint.
    if (level == level_) return;
    level_ = level;
    update();
}

void LevelBar::setColor(const QColor& color)
{
    color_ = color;
    update();
}

void LevelBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    double radius = height() / 2.0;
    painter.setBrush(palette_.dark ? veltaColor(0xFFFFFF, 0.10) : veltaColor(0x21201C, 0.08));
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    // A level of 0 draws only the track.
    if (level_ > 0) {
        painter.setBrush(color_);
        // The fill is never narrower than the bar's height, so a tiny level still shows a round
        // cap: width 100, height 4 and level 0.01 give 1, widened to 4.
        painter.drawRoundedRect(QRectF(0, 0, std::max(height() * 1.0, width() * level_), height()), radius, radius);
    }
}

} // namespace tovaro
