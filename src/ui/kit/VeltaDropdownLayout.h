#pragma once

#include "ui/kit/VeltaMenuEntry.h"

#include <QRect>
#include <QRectF>

#include <optional>
#include <vector>

namespace tovaro {

// Where and how large a dropdown is, from its entries and its anchor (screen coordinates, y
// growing downwards). The menu sits 6 points below the anchor, or above it when it would come
// within 10 points of the screen's bottom edge, or else as low as the screen allows; the panel
// window is larger than the menu by clear margins that hold its shadow.
struct VeltaDropdownLayout {
    static constexpr double minimumWidth = 160;
    static constexpr double gap = 6;
    static constexpr double screenMargin = 10;
    static constexpr double sideMargin = 8;
    static constexpr double padX = 24;
    static constexpr double padTop = 10;
    static constexpr double padBottom = 34;
    static constexpr double separatorHeight = 9;
    // Vertical room of the menu around its rows.
    static constexpr double chrome = 10;

    double width = 0;
    double rowHeight = 0;
    double contentHeight = 0;
    double bodyHeight = 0;
    bool needsScroll = false;
    QRectF menu; // the visible menu, on the screen
    QRect panelFrame; // the panel window: the menu plus its margins, rounded outwards

    static double rowHeightFor(VeltaDropdownStyle style) { return style == VeltaDropdownStyle::action ? 32 : 34; }
    // Without a screen the area is 1920 × 1080 at the origin.
    static VeltaDropdownLayout compute(const std::vector<VeltaMenuEntry>& entries, VeltaDropdownStyle style,
        double minWidth, double maxHeight, bool alignTrailing, const QRectF& anchor, std::optional<QRectF> screenArea);
};

} // namespace tovaro
