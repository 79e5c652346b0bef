#pragma once

#include "core/Timer.h"
#include "ui/qt/RemoteMenuBarState.h"

#include <QIcon>
#include <QObject>
#include <QRect>

#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace tovaro {

class MainQueue;

// The menu-bar item of a Linux desktop: a tray icon (a StatusNotifierItem where the desktop
// hosts them, else the X11 tray) whose picture tells the state, with the tool tip "Tovaro". A
// click on it raises onActivated; its menu, for trays that keep left clicks to themselves, shows
// the popover, opens the settings and quits.
//
// Desktops without a tray (GNOME without its extension, a panel that starts after us) are asked
// again every `retryInterval` until one appears; isVisible() tells whether the icon is really
// shown, and onAvailabilityChanged reports each change, so the owner can say why it is absent.
// Main thread only.
class StatusItemController : public QObject {
public:
    static constexpr double retryInterval = 2; // seconds

    // The queue times the attempts and must outlive the item. `trayAvailable` replaces the
    // platform's answer (tests); empty: ask Qt.
    explicit StatusItemController(MainQueue& queue, std::function<bool()> trayAvailable = {});
    ~StatusItemController() override;

    // Creates the icon when the desktop has a tray, else starts asking again.
    void setup();
    // The state's picture, in the dark variant on a dark panel.
    void setState(RemoteMenuBarState state, bool darkPanel);

    bool isVisible() const;
    // Waiting for a tray to appear.
    bool isRetrying() const { return retry_.isPending(); }
    // Where the icon is on the screen; empty when the tray host does not tell.
    QRect iconGeometry() const;
    const QIcon& icon() const { return icon_; }
    RemoteMenuBarState state() const { return state_; }
    bool isDarkPanel() const { return darkPanel_; }
    QSystemTrayIcon* trayIcon() const { return tray_.get(); }
    QMenu* menu() const { return menu_.get(); }

    // The tray's picture of a state: the template drawn in the panel's foreground, at 1× and 2×.
    static QIcon iconFor(RemoteMenuBarState state, bool darkPanel);

    std::function<void()> onActivated;
    std::function<void()> onShowPopover;
    std::function<void()> onOpenSettings;
    std::function<void()> onQuit;
    std::function<void(bool visible)> onAvailabilityChanged;

private:
    void tryCreate();
    bool trayAvailable() const;

    MainQueue& queue_;
    std::function<bool()> trayAvailable_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> tray_;
    Timer retry_;
    QIcon icon_;
    RemoteMenuBarState state_ = RemoteMenuBarState::disconnected;
    bool darkPanel_ = false;
    bool stateSet_ = false;
};

} // namespace tovaro
