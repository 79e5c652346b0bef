#pragma once

#include "core/Lifetime.h"

#include <filesystem>
#include <functional>
#include <optional>

namespace tovaro {

class MainQueue;
class RemoteBarViewModel;
class Workspace;

// The two user actions on the Bluetooth logging profile that the application carries among its
// resources: hand it to the system's profile installer (then open the profiles settings), and
// show it in the file viewer. A missing profile makes both do nothing.
//
// Main queue only. The deferred settings step holds the actions weakly.
class LoggingProfileActions {
public:
    // The profiles settings open this long after the profile itself.
    static constexpr double profilesPaneDelay = 0.5;

    // `bundlePath` is the application bundle whose resources hold the profile. Everything given
    // must outlive the actions.
    LoggingProfileActions(
        MainQueue& queue, Workspace& workspace, RemoteBarViewModel& vm, std::filesystem::path bundlePath);

    // Opens the profiles settings (the permission side's).
    std::function<void()> openProfilesSettings;

    // The bundle's resource, else the installed application's copy, when a file exists there.
    std::optional<std::filesystem::path> mobileConfigURL() const;
    void installMobileConfig();
    void revealMobileConfig();

private:
    MainQueue& queue_;
    Workspace& workspace_;
    RemoteBarViewModel& vm_;
    std::filesystem::path bundlePath_;
    Lifetime life_;
};

} // namespace tovaro
