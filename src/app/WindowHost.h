#pragma once

#include "ui/RemoteBarPage.h"
#include "ui/RemoteSettingsSection.h"
#include "ui/VeltaAppearanceMode.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace tovaro {

// One thing the delegate asked of the windows: show the settings window (on a page and
// section) or the popover, bringing it to the front with or without activating the application.
struct WindowRequest {
    enum class Kind { settingsWindow, popover };
    Kind kind = Kind::settingsWindow;
    std::optional<RemoteBarPage> page;
    std::optional<RemoteSettingsSection> section;
    bool activateApp = false;
    // Main-queue time of the request.
    double time = 0;
    bool operator==(const WindowRequest&) const = default;
};

// The delegate's side of the menu-bar item, the popover and the settings window. The windows
// themselves belong to the user interface, which consumes the requests made here (onRequest)
// and reports back what is on screen; without a user interface (headless runs, tests) the
// requests are kept and the visibility follows them, so the rest of the delegate (permission
// poll, relaunch) sees the windows it asked for.
//
// Main queue only.
class WindowHost {
public:
    // The user interface's handlers; unset ones are skipped.
    std::function<void(const WindowRequest&)> onRequest;
    std::function<void(VeltaAppearanceMode)> onApplyAppearance;
    std::function<void()> onUpdateStatusIcon;
    std::function<void()> onPopoverLayoutSync;
    // Creates the menu-bar item (and whatever the windows need) once the view model exists.
    std::function<void()> onSetupStatusItem;
    std::function<void()> onClosePopover;

    void installMainMenu() { mainMenuInstalled_ = true; }
    void setupStatusItem();
    bool isMainMenuInstalled() const { return mainMenuInstalled_; }
    bool isStatusItemCreated() const { return statusItemCreated_; }

    // Opening the settings window closes the popover.
    void openSettingsWindow(const WindowRequest& request);
    // Nothing happens while the popover is shown.
    void showPopover(const WindowRequest& request);
    // Nothing happens while the popover is hidden.
    void closePopover();
    void applyAppearance(VeltaAppearanceMode mode);
    void updateStatusIcon();
    // Re-fits the popover to its content, only while it is shown.
    void schedulePopoverLayoutSync();

    // What the user interface reports: the user closed a window.
    void settingsWindowClosed() { settingsWindowVisible_ = false; }
    void popoverClosed() { popoverShown_ = false; }

    bool isSettingsWindowVisible() const { return settingsWindowVisible_; }
    bool isPopoverShown() const { return popoverShown_; }
    std::optional<VeltaAppearanceMode> appliedAppearance() const { return appliedAppearance_; }
    std::size_t statusIconUpdates() const { return statusIconUpdates_; }
    std::size_t popoverLayoutSyncs() const { return popoverLayoutSyncs_; }
    const std::vector<WindowRequest>& requests() const { return requests_; }

private:
    bool mainMenuInstalled_ = false;
    bool statusItemCreated_ = false;
    bool settingsWindowVisible_ = false;
    bool popoverShown_ = false;
    std::optional<VeltaAppearanceMode> appliedAppearance_;
    std::size_t statusIconUpdates_ = 0;
    std::size_t popoverLayoutSyncs_ = 0;
    std::vector<WindowRequest> requests_;
};

} // namespace tovaro
