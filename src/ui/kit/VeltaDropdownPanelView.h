#pragma once

#include "ui/kit/VeltaDropdownLayout.h"
#include "ui/kit/VeltaDropdownState.h"
#include "ui/kit/VeltaPalette.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace tovaro {

// The dropdown's window: a borderless, translucent panel that never takes the keyboard focus,
// holding a rounded menu (radius 14) over a translucent popoverBg fill with a popoverBorder
// hairline and a soft shadow in its bottom margin. Rows have 5 points of inner padding; in the
// select style a 14-point check column shows a check mark on checked rows, then an optional
// 16-point symbol and the 13-point title. Disabled rows are muted and ignore clicks; the hovered
// or focused row is highlighted; a separator is a hairline with 4 points above and below. Too
// many rows scroll, and the focused row is scrolled into view.
class VeltaDropdownPanelView : public QWidget {
public:
    VeltaDropdownPanelView(const VeltaPalette& palette, std::shared_ptr<VeltaDropdownState> state,
        VeltaDropdownStyle style, const VeltaDropdownLayout& layout, QWidget* parentWindow);
    ~VeltaDropdownPanelView() override;

    // Called with the index of a clicked selectable row.
    std::function<void(int)> onSelect;

    VeltaDropdownState& state() { return *state_; }
    std::optional<int> hoveredIndex() const { return hovered_; }
    // The rectangle of row `index` in the panel's coordinates (scrolling included).
    QRectF rowRect(int index) const;
    double scrollOffset() const { return scroll_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QRectF menuRect() const;
    QRectF bodyRect() const;
    double rowTop(int index) const;
    double rowExtent(int index) const;
    int rowAt(const QPointF& point) const;
    void scrollFocusedIntoView();
    void setScroll(double offset);

    VeltaPalette palette_;
    std::shared_ptr<VeltaDropdownState> state_;
    VeltaDropdownStyle style_;
    VeltaDropdownLayout layout_;
    std::optional<int> hovered_;
    double scroll_ = 0;
};

} // namespace tovaro
