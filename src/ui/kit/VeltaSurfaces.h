#pragma once

#include "ui/kit/VeltaPalette.h"

#include <QRectF>
#include <QWidget>

class QPainter;

namespace tovaro {

// The card, sub-card and pill surfaces, as painting functions over a rectangle in points.
// A card: rounded rectangle in cardBg (cardHover when hovered) with a hairline border and, when
// elevated, a soft shadow beneath. A sub-card: the same in subBg, flat. A pill: a capsule in
// pillBg with a pillBorder edge.
void paintVeltaCard(QPainter& painter, const QRectF& rect, const VeltaPalette& palette, double radius,
    bool elevated = true, bool hovered = false);
void paintVeltaSubCard(QPainter& painter, const QRectF& rect, const VeltaPalette& palette, double radius);
void paintVeltaPill(QPainter& painter, const QRectF& rect, const VeltaPalette& palette);

// A container that draws one of those surfaces behind its children (the widgets' form of the
// card, sub-card and pill modifiers). Tracks hover itself for hover-aware cards.
class VeltaCardSurface : public QWidget {
public:
    enum class Kind { card, subCard, pill };

    explicit VeltaCardSurface(
        const VeltaPalette& palette, Kind kind = Kind::card, double radius = 14, QWidget* parent = nullptr);

    void setVeltaPalette(const VeltaPalette& palette);
    void setElevated(bool elevated);
    // Cards that react to the pointer show cardHover while it is over them.
    void setHoverable(bool hoverable);
    // Room kept around the surface for its shadow, in points.
    static constexpr double shadowMargin = 3;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    VeltaPalette palette_;
    Kind kind_;
    double radius_;
    bool elevated_ = true;
    bool hoverable_ = false;
    bool hovered_ = false;
};

} // namespace tovaro
