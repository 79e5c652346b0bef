#pragma once

#include "core/Lifetime.h"
#include "platform/JsonFileUserDefaults.h"
#include "platform/WallClock.h"
#include "platform/linux/LinuxEventPosterFactory.h"
#include "platform/linux/LinuxPermissions.h"
#include "platform/linux/PkexecPrivilegedShell.h"
#include "platform/linux/XdgAutostartLoginItem.h"
#include "platform/linux/XdgWorkspace.h"
#include "platform/posix/PosixProcessLauncher.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace tovaro {

class MainQueue;

// The services of the Linux desktop the application runs on that do not depend on the remote:
// programs and shell commands, the workspace (desktop entries, the desktop's handler, the file
// manager), user defaults beside the configuration, the autostart entry, the calendar clock, and,
// once useEvents() chose it, the event poster of the `--events` switch with the offer of the udev
// rule that gives it (and the remote's nodes) to the user at the seat. Each service is its
// backend's RAII owner; the poster lets go of everything it holds when the desktop's events are
// stopped or the desktop is destroyed.
//
// Main queue only, except the poster (any thread).
class LinuxDesktop {
public:
    struct Settings {
        // The folder of the configuration file, which the user defaults live beside.
        std::filesystem::path configFolder;
        // The remote's HID identity, for the rule that opens its nodes to the user.
        std::uint16_t remoteVendorID = 0;
        std::uint16_t remoteProductID = 0;
    };

    // The queue must outlive the desktop.
    LinuxDesktop(MainQueue& queue, Settings settings);
    ~LinuxDesktop();
    LinuxDesktop(const LinuxDesktop&) = delete;
    LinuxDesktop& operator=(const LinuxDesktop&) = delete;

    ProcessLauncher& processLauncher() { return launcher_; }
    // The shell the launcher runs shell commands with.
    const std::string& commandShell() const { return launcher_.shell(); }
    Workspace& workspace() { return *workspace_; }
    // The desktop's installed applications (its desktop entries), for the application chooser.
    const ApplicationCatalog& applicationCatalog() const { return *workspace_; }
    UserDefaults& userDefaults() { return defaults_; }
    LoginItem& loginItem() { return loginItem_; }
    WallClock& wallClock() { return wallClock_; }

    // Makes (and checks) the poster of the switch; once only, later calls change nothing.
    void useEvents(EventsOption option);
    // The program itself, for the autostart entry and a restart; empty when it cannot be read.
    std::filesystem::path executable() const { return XdgAutostartLoginItem::currentExecutable(); }

    // The poster the switch asked for; null for `sim` and before useEvents() (the caller posts
    // into its simulation).
    LinuxEventPoster* eventPoster() { return events_.poster.get(); }
    EventBackend eventBackend() const { return events_.backend; }
    // For the signal log: the poster in use, or why events cannot be posted (then a warning).
    const std::string& eventsLogText() const { return events_.logText; }
    bool eventsWarning() const { return events_.warning; }
    // The permission requests of event posting (the udev rule through pkexec); null with no poster.
    // Its remote-access answer is whether the real remote's nodes can be read.
    LinuxPermissions* permissions() { return permissions_.get(); }

    // A key the poster has no key for (`onWarning`) and the outcome of an offered rule, as texts
    // for the signal log. Set before the first event.
    std::function<void(const std::string& message)> onEventWarning;
    std::function<void(bool installed, const std::string& message)> onRuleInstallFinished;

    // Lets go of every key and button the poster holds and closes it. Idempotent.
    void stopEvents();

private:
    MainQueue& queue_;
    PosixProcessLauncher launcher_;
    std::unique_ptr<XdgWorkspace> workspace_;
    JsonFileUserDefaults defaults_;
    XdgAutostartLoginItem loginItem_;
    SystemWallClock wallClock_;
    Settings settings_;
    MadeEventPoster events_;
    bool eventsChosen_ = false;
    PkexecPrivilegedShell shell_;
    // Uses the poster and the shell: declared after them, so it goes first.
    std::unique_ptr<LinuxPermissions> permissions_;
    Lifetime life_;
};

} // namespace tovaro
