#pragma once

#include <QColor>
#include <QIcon>
#include <QPainterPath>
#include <QPixmap>
#include <QRectF>

#include <string_view>
#include <vector>

class QPainter;

namespace tovaro {

// The symbol names the views use ("gearshape", "waveform", "chevron.up.circle", ...) drawn as
// glyphs on a 24 × 24 grid: a filled part and a stroked part (round caps and joins). Drawn
// rather than taken from an icon theme so that every name looks the same on every desktop,
// tints to any colour and scales cleanly; a name missing from the table draws a neutral
// placeholder glyph, never an empty square.
struct VeltaGlyph {
    QPainterPath fill;
    QPainterPath stroke;
    double strokeWidth = 1.7;
};

// The glyph of `name`, or nullptr when the table has none.
const VeltaGlyph* veltaGlyph(std::string_view name);
bool hasVeltaSymbol(std::string_view name);
// Every name in the table, sorted.
std::vector<std::string_view> veltaSymbolNames();

// Paints the glyph (or the placeholder) fitted into `box`, keeping its square proportions.
void paintVeltaSymbol(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color);
// The glyph as a square picture of `size` points at the given device pixel ratio.
QPixmap veltaSymbolPixmap(std::string_view name, const QColor& color, double size, double devicePixelRatio = 1.0);
QIcon veltaSymbolIcon(std::string_view name, const QColor& color, double size);

} // namespace tovaro
