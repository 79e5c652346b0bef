#pragma once

#include "ui/qt/PopoverWindow.h"
#include "ui/qt/SettingsWindow.h"
#include "ui/qt/StatusItemController.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace tovaro {

class DesktopAppearanceWatcher;
class MainQueue;
class RemoteBarViewModel;
class UserDefaults;

// The application's windows on the desktop for one view model: the menu-bar item, the popover
// under it and the settings window (made when first opened, then kept). The owner turns the
// delegate's requests into the calls below and hands the reports back to the delegate; nothing
// here reaches a component.
//
// The popover closes by itself on a click outside it, and that click may be the one on the
// tray icon that the tray then reports as an activation: an activation right after such a close
// is that same click and does not open the popover again.
//
// Main thread only.
class ApplicationWindows : public QObject {
public:
    struct Options {
        // The settings window's content; empty: the page rail and titles only.
        SettingsWindow::ContentFactory settingsContent;
        // Replaces the platform's answer to "is there a tray" (tests).
        std::function<bool()> trayAvailable;
    };

    // How long after the popover closed itself a tray activation counts as the same click.
    static constexpr double sameClickInterval = 0.4;

    // The queue (its clock and timers), the view model and the user defaults must outlive the
    // windows.
    ApplicationWindows(MainQueue& queue, RemoteBarViewModel& viewModel, UserDefaults& defaults, Options options = {});
    ~ApplicationWindows() override;

    void setupStatusItem();
    // The picture of the view model's state, for the desktop's panel colour.
    void updateStatusIcon();
    void showPopover(bool activate);
    void closePopover();
    bool isPopoverShown() const;
    void syncPopoverContentSize(bool keepTopPinned);
    // Closes the popover, then shows (or first makes) the settings window.
    void openSettingsWindow(bool activate);
    bool isSettingsWindowVisible() const;
    // The desktop's colour scheme to every view, and the icon again.
    void applyAppearance();

    StatusItemController& statusItem() { return *statusItem_; }
    PopoverWindow& popover() { return *popover_; }
    // Absent until first opened.
    SettingsWindow* settingsWindow() const { return settingsWindow_.get(); }

    // The tray icon was clicked (and the click is not the one that just closed the popover).
    std::function<void()> onStatusItemClicked;
    std::function<void()> onPopoverClosed;
    std::function<void()> onSettingsWindowClosed;
    std::function<void()> onSettingsWindowActivated;
    // From the tray's menu.
    std::function<void()> onOpenSettingsRequested;
    std::function<void()> onQuitRequested;
    // The tray icon appeared or is (still) missing.
    std::function<void(bool visible)> onStatusItemAvailabilityChanged;
    // The desktop's colour scheme changed.
    std::function<void()> onDesktopAppearanceChanged;

private:
    void statusItemActivated();

    MainQueue& queue_;
    RemoteBarViewModel& viewModel_;
    Options options_;
    std::unique_ptr<StatusItemController> statusItem_;
    std::unique_ptr<PopoverWindow> popover_;
    std::unique_ptr<SettingsWindow> settingsWindow_;
    std::unique_ptr<DesktopAppearanceWatcher> appearanceWatcher_;
    // When the popover last closed itself on a click outside it.
    std::optional<double> closedByOutsideClick_;
};

} // namespace tovaro
