#pragma once

#include "ui/qt/SettingsPageContext.h"

#include <QAbstractButton>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QVariantAnimation;

namespace tovaro {

// The narrow column at the window's left: one round button per primary page (the overview's draws
// the remote's mini glyph), then, below a divider, restarting the monitors, switching between
// light and dark, and the settings. The active page's button carries a highlight that slides
// between buttons; a hovered button shows its title beside it; the diagnostics button carries a
// live or warning dot, the settings button a warning dot while a permission issue exists. The
// window's title-bar buttons sit in the band above the first button.
class SettingsIconRail : public QWidget {
public:
    SettingsIconRail(SettingsPageContext& context, QWidget* parent = nullptr);

    void refresh();
    // The button of a rail id: a page's raw value, "restart" or "appearance".
    QAbstractButton* button(const std::string& id) const;
    // Where the highlight is drawn now (it slides), in the rail's coordinates.
    QRectF highlightRect() const;
    // The title shown beside the hovered button; empty when none is.
    QString hoverTitle() const;

    static constexpr int railWidth = 76;
    static constexpr int buttonSize = 44;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class RailButton;
    class HoverTitle;
    RailButton* add(const std::string& id, std::string symbol, bool glyph);
    void slideHighlight(QRectF target);
    void setHovered(const std::string& id, bool hovered);

    SettingsPageContext& context_;
    std::vector<RailButton*> buttons_;
    QRectF highlight_;
    QRectF highlightTarget_;
    QVariantAnimation* slide_;
    HoverTitle* hoverTitle_ = nullptr;
};

} // namespace tovaro
