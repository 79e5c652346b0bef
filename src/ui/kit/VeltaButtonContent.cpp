/*
 * Lays out a row made of an optional dot, leading symbol, title and trailing symbol. measure()
 * gives each part's width and the number of gaps between the parts present. width() sums these,
 * and paint() centres that run in a rectangle, eliding the title when the other parts leave too
 * little room.
 */
#include "ui/kit/VeltaButtonContent.h"

#include "ui/kit/VeltaSymbols.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace tovaro {

namespace {

// Widths of the parts, zero when a part is absent, and the number of spacing gaps between the
// parts that are present.
struct Parts {
    double dot = 0, leading = 0, title = 0, trailing = 0;
    int gaps = 0;
};

Parts measure(const VeltaButtonContent& content)
{
    Parts parts;
    QFontMetricsF metrics(content.font);
    if (content.dotColor) parts.dot = content.dotSize;
    if (!content.leadingSymbol.empty()) parts.leading = content.iconSize;
    if (!content.title.isEmpty()) parts.title = metrics.horizontalAdvance(content.title);
    // The trailing symbol is drawn at 85% of the icon size, here and in paint.
    if (!content.trailingSymbol.empty()) parts.trailing = content.iconSize * 0.85;
    // E.g. a dot and a title with no symbols give present = 2 and one gap; a content with nothing
    // in it gives zero gaps and zero width.
    int present = (parts.dot > 0) + (parts.leading > 0) + (parts.title > 0) + (parts.trailing > 0);
    parts.gaps = std::max(0, present - 1);
    return parts;
}

} // namespace

double VeltaButtonContent::width() const
{
    Parts parts = measure(*this);
    return parts.dot + parts.leading + parts.title + parts.trailing + parts.gaps * spacing;
}

void VeltaButtonContent::paint(QPainter& painter, const QRectF& rect, const QColor& color) const
{
    Parts parts = measure(*this);
    double fixed = parts.dot + parts.leading + parts.trailing + parts.gaps * spacing;
    // Sizes are rounded to whole points on the way to the layout; a shortfall of under two
    // points is rounding, not a lack of room, and draws the title whole.
    double room = std::max(0.0, rect.width() - fixed);
    // E.g. a title 60 wide with room 59 is drawn whole; with room 50 it is cut to 50 and elided.
    double titleWidth = parts.title - room < 2.0 ? parts.title : room;
    double total = fixed + titleWidth;
    // When the run is wider than the rectangle, it starts at the left edge rather than spilling
    // out on both sides.
    double x = rect.left() + std::max(0.0, (rect.width() - total) / 2);
    double midY = rect.center().y();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (dotColor) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*dotColor);
        painter.drawEllipse(QRectF(x, midY - dotSize / 2, dotSize, dotSize));
        x += dotSize + spacing;
    }
    if (!leadingSymbol.empty()) {
        paintVeltaSymbol(painter, leadingSymbol, QRectF(x, midY - iconSize / 2, iconSize, iconSize), color);
        x += iconSize + spacing;
    }
    if (!title.isEmpty()) {
        QFontMetricsF metrics(font);
        QString shown = titleWidth < parts.title ? metrics.elidedText(title, Qt::ElideMiddle, titleWidth) : title;
        painter.setFont(font);
        painter.setPen(color);
        // The text rectangle is one point wider than titleWidth, giving the glyphs slack beyond
        // their measured fractional advance.
        painter.drawText(QRectF(x, rect.top(), titleWidth + 1, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
        x += titleWidth + spacing;
    }
    if (!trailingSymbol.empty()) {
        double size = iconSize * 0.85;
        paintVeltaSymbol(painter, trailingSymbol, QRectF(x, midY - size / 2, size, size), color);
    }
    painter.restore();
}

} // namespace tovaro
