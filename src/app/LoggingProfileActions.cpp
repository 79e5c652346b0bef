/*
 * Finds the logging profile file and opens or reveals it through the workspace. mobileConfigURL
 * prefers the copy in the app bundle's resources and falls back to a fixed path; both actions do
 * nothing when neither exists. Installing also opens the profiles settings pane after a delay,
 * guarded by a weak pointer to life_.
 */
#include "app/LoggingProfileActions.h"

#include "app/AppDelegate.h"
#include "app/AppTexts.h"
#include "app/PermissionCenter.h"
#include "app/URLText.h"
#include "platform/Workspace.h"

namespace tovaro {

namespace texts = appTexts::loggingProfile;

LoggingProfileActions::LoggingProfileActions(AppDelegate& app)
    : app_(app)
{
}

std::optional<std::filesystem::path> LoggingProfileActions::mobileConfigURL() const
{
    const Workspace& workspace = app_.environment().workspace;
    const std::filesystem::path resource = app_.environment().bundlePath / "Contents" / "Resources"
        / (std::string(texts::resourceName) + "." + std::string(texts::resourceExtension));
    // An empty bundle path would make the resource path relative, so it is not checked.
    if (!app_.environment().bundlePath.empty() && workspace.fileExists(resource.string())) return resource;
    const std::filesystem::path fallback{std::string(texts::fallbackPath)};
    if (workspace.fileExists(fallback.string())) return fallback;
    return std::nullopt;
}

void LoggingProfileActions::installMobileConfig()
{
    auto url = mobileConfigURL();
    if (!url) return;
    app_.environment().workspace.openURL(fileURL(*url));
    // After this object is gone the weak copy expires, and the delayed callback returns without
    // touching this.
    std::weak_ptr<char> alive = life_;
    app_.environment().mainQueue.after(profilesPaneDelay, [this, alive] {
        if (alive.expired()) return;
        // Without a permission center the pane is not opened.
        if (PermissionCenter* permissions = app_.permissions()) permissions->openProfilesSettings();
    });
    app_.appendLog(SignalChannel::system, std::string(appTexts::lifecycle::noCode), "", std::string(texts::openedEvent),
        std::string(texts::openedSummary), false);
}

void LoggingProfileActions::revealMobileConfig()
{
    if (auto url = mobileConfigURL()) app_.environment().workspace.revealInFileViewer(url->string());
}

} // namespace tovaro
