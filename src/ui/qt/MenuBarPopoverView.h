#pragma once

#include "ui/Published.h"
#include "ui/kit/VeltaPalette.h"
#include "ui/qt/MenuBarPopoverLogic.h"

#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace tovaro {

class PopoverAudioRouteStrip;
class PopoverControlGrid;
class PopoverDrawerSection;
class PopoverFooterBar;
class PopoverHeroCard;
class PopoverPermissionBanner;
class RemoteBarViewModel;
class UserDefaults;
class VeltaFadedRailDivider;

// The popover's content, 348 points wide: hero card, control grid, audio route strip, permission
// banner (or a divider), drawer and footer, over the ambient background with rounded corners. It
// shows the view model and changes nothing but through the view model's configuration and
// callbacks. The host tells it the desktop's colour scheme and contrast; with the view model's
// appearance mode they choose the palette. Its preferred height is its content's; the host
// sizes the window (popoverHeight()).
class MenuBarPopoverView : public QWidget {
public:
    // The view model and the user defaults must outlive the view.
    MenuBarPopoverView(RemoteBarViewModel& viewModel, UserDefaults& defaults, QWidget* parent = nullptr);
    ~MenuBarPopoverView() override;

    // The desktop's side of the appearance.
    void setEnvironment(bool systemDark, bool highContrast);
    const VeltaPalette& palette() const { return palette_; }
    bool isDark() const { return palette_.dark; }

    // Shows the view model's state now (changes are otherwise shown as they happen).
    void refresh();
    // The height the content asks for at the popover's width.
    int fittingHeight() const;

    static constexpr double cornerRadius = 14;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    VeltaPalette currentPalette() const;

    RemoteBarViewModel& viewModel_;
    UserDefaults& defaults_;
    bool systemDark_ = false;
    bool highContrast_ = false;
    VeltaPalette palette_;
    SubscriptionSet subscriptions_;
    std::optional<PopoverLayoutKey> layoutKey_;

    QWidget* content_ = nullptr;
    PopoverHeroCard* hero_ = nullptr;
    PopoverControlGrid* grid_ = nullptr;
    PopoverAudioRouteStrip* route_ = nullptr;
    PopoverPermissionBanner* banner_ = nullptr;
    VeltaFadedRailDivider* divider_ = nullptr;
    PopoverDrawerSection* drawer_ = nullptr;
    PopoverFooterBar* footer_ = nullptr;
};

} // namespace tovaro
