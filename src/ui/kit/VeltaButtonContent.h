#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <optional>
#include <string>

class QPainter;

namespace tovaro {

// What the kit's text buttons, badges and chips show in a row: an optional dot, an optional
// leading symbol, the title and an optional trailing symbol, centred.
struct VeltaButtonContent {
    QString title;
    std::string leadingSymbol;
    std::string trailingSymbol;
    std::optional<QColor> dotColor;
    QFont font;
    double iconSize = 12;
    double dotSize = 6;
    double spacing = 5;

    double width() const;
    // Paints centred in `rect`; the title is elided in the middle when it does not fit.
    void paint(QPainter& painter, const QRectF& rect, const QColor& color) const;
};

} // namespace tovaro
