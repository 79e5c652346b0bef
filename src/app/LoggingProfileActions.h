#pragma once

#include <filesystem>
#include <memory>
#include <optional>

namespace tovaro {

class AppDelegate;

// The two user actions on the Bluetooth logging profile that the application carries among its
// resources: hand it to the system's profile installer (then open the profiles settings), and
// show it in the file viewer. A missing profile makes both do nothing.
//
// Main queue only. The deferred settings step holds the actions weakly.
class LoggingProfileActions {
public:
    // The profiles settings open this long after the profile itself.
    static constexpr double profilesPaneDelay = 0.5;

    explicit LoggingProfileActions(AppDelegate& app);

    // The bundle's resource, else the installed application's copy, when a file exists there.
    std::optional<std::filesystem::path> mobileConfigURL() const;
    void installMobileConfig();
    void revealMobileConfig();

private:
    AppDelegate& app_;
    std::shared_ptr<char> life_ = std::make_shared<char>();
};

} // namespace tovaro
