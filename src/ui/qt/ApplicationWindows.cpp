/*
 * Builds the desktop windows and forwards the callbacks of the status item, popover, settings
 * window and appearance watcher to the public on… hooks, each only if it is set. A popover close
 * caused by an outside click or deactivation stamps the time on the queue's clock, and
 * statusItemActivated uses that stamp to drop the tray activation that came from the same click.
 * The settings window is made on the first openSettingsWindow and kept afterwards. applyAppearance
 * pushes the desktop scheme to every window that exists and redraws the icon.
 */
#include "ui/qt/ApplicationWindows.h"

#include "core/MainQueue.h"
#include "ui/RemoteBarViewModel.h"
#include "ui/qt/DesktopAppearance.h"
#include "ui/qt/RemoteMenuBarState.h"

#include <utility>

namespace tovaro {

ApplicationWindows::ApplicationWindows(
    MainQueue& queue, RemoteBarViewModel& viewModel, UserDefaults& defaults, Options options)
    : queue_(queue)
    , viewModel_(viewModel)
    , options_(std::move(options))
    , statusItem_(std::make_unique<StatusItemController>(queue, options_.trayAvailable))
    , popover_(std::make_unique<PopoverWindow>(viewModel, defaults))
    , appearanceWatcher_(std::make_unique<DesktopAppearanceWatcher>())
{
    statusItem_->onActivated = [this] { statusItemActivated(); };
    statusItem_->onShowPopover = [this] {
        // The tray menu's entry only asks the owner while the popover is hidden, and it skips the
        // same-click check that activations go through.
        if (!isPopoverShown() && onStatusItemClicked) onStatusItemClicked();
    };
    statusItem_->onOpenSettings = [this] {
        if (onOpenSettingsRequested) onOpenSettingsRequested();
    };
    statusItem_->onQuit = [this] {
        if (onQuitRequested) onQuitRequested();
    };
    statusItem_->onAvailabilityChanged = [this](bool visible) {
        if (onStatusItemAvailabilityChanged) onStatusItemAvailabilityChanged(visible);
    };
    popover_->onClosed = [this](PopoverWindow::CloseReason reason) {
        // Other close reasons leave any earlier stamp as it is.
        if (reason == PopoverWindow::CloseReason::outsideClick || reason == PopoverWindow::CloseReason::deactivated)
            closedByOutsideClick_ = queue_.now();
        if (onPopoverClosed) onPopoverClosed();
    };
    appearanceWatcher_->onChanged = [this] {
        if (onDesktopAppearanceChanged) onDesktopAppearanceChanged();
    };
    // The popover gets the current scheme at once, because the watcher only reports later changes.
    popover_->setEnvironment(desktopPrefersDark(), desktopPrefersHighContrast());
}

ApplicationWindows::~ApplicationWindows()
{
    // The popover reports its closing to an owner that is going away: not any more.
    popover_->onClosed = nullptr;
    // Clears the settings window's callback too, so its closing during destruction cannot call
    // into this object.
    if (settingsWindow_) settingsWindow_->onClosed = nullptr;
}

void ApplicationWindows::setupStatusItem()
{
    // The icon's state is set before setup, so the item starts out with the current picture.
    updateStatusIcon();
    statusItem_->setup();
}

void ApplicationWindows::updateStatusIcon()
{
    statusItem_->setState(chooseRemoteMenuBarState(viewModel_), desktopPrefersDark());
}

void ApplicationWindows::statusItemActivated()
{
    // The exchange clears the stamp, so only the first activation after a close can be dropped.
    // For example, a close at 10.0 and an activation at 10.25 give 0.25 < 0.4, so it is dropped;
    // the same activation at 10.5 would pass.
    const std::optional<double> closedAt = std::exchange(closedByOutsideClick_, std::nullopt);
    if (closedAt && queue_.now() - *closedAt < sameClickInterval) return;
    if (onStatusItemClicked) onStatusItemClicked();
}

void ApplicationWindows::showPopover(bool activate)
{
    popover_->present(statusItem_->iconGeometry(), activate);
}

void ApplicationWindows::closePopover()
{
    popover_->dismiss();
}

bool ApplicationWindows::isPopoverShown() const
{
    return popover_->isVisible();
}

void ApplicationWindows::syncPopoverContentSize(bool keepTopPinned)
{
    // Only a visible popover is resized; a hidden one is left as it is.
    if (popover_->isVisible()) popover_->syncContentSize(keepTopPinned);
}

void ApplicationWindows::openSettingsWindow(bool activate)
{
    // The popover always closes first, even when the settings window is already open.
    closePopover();
    if (!settingsWindow_) {
        settingsWindow_ = std::make_unique<SettingsWindow>(viewModel_, options_.settingsContent);
        // A new window gets the scheme here because it missed every earlier applyAppearance.
        settingsWindow_->setEnvironment(desktopPrefersDark(), desktopPrefersHighContrast());
        settingsWindow_->onClosed = [this] {
            if (onSettingsWindowClosed) onSettingsWindowClosed();
        };
        settingsWindow_->onActivated = [this] {
            if (onSettingsWindowActivated) onSettingsWindowActivated();
        };
    }
    settingsWindow_->bringForward(activate);
}

bool ApplicationWindows::isSettingsWindowVisible() const
{
    return settingsWindow_ && settingsWindow_->isVisible();
}

void ApplicationWindows::applyAppearance()
{
    const bool dark = desktopPrefersDark();
    const bool highContrast = desktopPrefersHighContrast();
    popover_->setEnvironment(dark, highContrast);
    if (settingsWindow_) settingsWindow_->setEnvironment(dark, highContrast);
    updateStatusIcon();
}

} // namespace tovaro
