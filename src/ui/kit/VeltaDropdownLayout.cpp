/*
 * Sizes a dropdown from its entries, places it by its anchor on the screen, and grows that menu
 * rectangle into the panel window's integer frame.
 */
#include "ui/kit/VeltaDropdownLayout.h"

#include <algorithm>
#include <cmath>

namespace tovaro {

VeltaDropdownLayout VeltaDropdownLayout::compute(const std::vector<VeltaMenuEntry>& entries, VeltaDropdownStyle style,
    double minWidth, double maxHeight, bool alignTrailing, const QRectF& anchor, std::optional<QRectF> screenArea)
{
    VeltaDropdownLayout layout;
    layout.width = std::max({minWidth, anchor.width(), minimumWidth});
    layout.rowHeight = rowHeightFor(style);
    for (const auto& entry : entries)
        layout.contentHeight += entry.kind == VeltaMenuEntry::Kind::separator ? separatorHeight : layout.rowHeight + 1;
    // The body is at least one row tall even with no entries, and at most maxHeight; e.g. ten
    // action rows give content 330, so maxHeight 300 gives a body of 300 and sets needsScroll.
    layout.bodyHeight = std::min(std::max(layout.contentHeight, layout.rowHeight), maxHeight);
    layout.needsScroll = maxHeight + 1 < layout.contentHeight;

    QRectF screen = screenArea.value_or(QRectF(0, 0, 1920, 1080));
    double x = alignTrailing ? anchor.right() - layout.width : anchor.left();
    // The max keeps the upper bound from falling below the lower one when the menu is wider than
    // the screen, as std::clamp requires; the menu then sits at the left margin.
    x = std::clamp(x, screen.left() + sideMargin,
        std::max(screen.left() + sideMargin, screen.right() - layout.width - sideMargin));
    double menuHeight = layout.bodyHeight + chrome;
    double y = anchor.bottom() + gap;
    if (y + menuHeight > screen.bottom() - screenMargin) {
        double above = anchor.top() - gap - menuHeight;
        // When neither below nor above fits, the menu is pinned to the bottom margin and may cover
        // the anchor.
        y = above >= screen.top() + screenMargin ? above : screen.bottom() - screenMargin - menuHeight;
    }
    layout.menu = QRectF(x, y, layout.width, menuHeight);
    QRectF panel(x - padX, y - padTop, layout.width + 2 * padX, menuHeight + padTop + padBottom);
    int left = static_cast<int>(std::floor(panel.left()));
    int top = static_cast<int>(std::floor(panel.top()));
    int right = static_cast<int>(std::ceil(panel.right()));
    int bottom = static_cast<int>(std::ceil(panel.bottom()));
    layout.panelFrame = QRect(left, top, right - left, bottom - top);
    return layout;
}

} // namespace tovaro
