#pragma once

#include "ui/kit/VeltaPalette.h"
#include "ui/qt/MenuBarPopoverLogic.h"

#include <QAbstractButton>

namespace tovaro {

// One tile of the popover's control grid, 58 points high: a tinted symbol badge, the title, the
// subtitle, and, as the tile asks, a chevron (it opens a menu) or a level bar. Active tiles take
// their tint; a disabled tile is dimmed and ignores clicks.
class PopoverControlTile : public QAbstractButton {
public:
    static constexpr int height = 58;

    PopoverControlTile(const VeltaPalette& palette, QWidget* parent = nullptr);

    void setTile(const ControlTile& tile);
    const ControlTile& tile() const { return tile_; }
    QColor tintColor() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VeltaPalette palette_;
    ControlTile tile_;
};

} // namespace tovaro
