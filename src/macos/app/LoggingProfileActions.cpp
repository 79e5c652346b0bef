/*
 * Implements the two profile actions. mobileConfigURL looks for the profile file through the
 * workspace. installMobileConfig opens that file, schedules openProfilesSettings after
 * profilesPaneDelay and writes a system log entry at once. revealMobileConfig only shows the file.
 * Both actions look the path up again on every call, so a file that has since gone makes them
 * return quietly.
 */
#include "macos/app/LoggingProfileActions.h"

#include "app/AppTexts.h"
#include "app/URLText.h"
#include "core/MainQueue.h"
#include "platform/Workspace.h"
#include "ui/RemoteBarViewModel.h"

namespace tovaro {

namespace texts = appTexts::loggingProfile;

LoggingProfileActions::LoggingProfileActions(
    MainQueue& queue, Workspace& workspace, RemoteBarViewModel& vm, std::filesystem::path bundlePath)
    : queue_(queue)
    , workspace_(workspace)
    , vm_(vm)
    , bundlePath_(std::move(bundlePath))
{
}

std::optional<std::filesystem::path> LoggingProfileActions::mobileConfigURL() const
{
    const Workspace& workspace = workspace_;
    const std::filesystem::path resource = bundlePath_ / "Contents" / "Resources"
        / (std::string(texts::resourceName) + "." + std::string(texts::resourceExtension));
    // An empty bundle path skips the bundle check; joined onto an empty path, the resource would
    // be the relative "Contents/Resources/..." path.
    if (!bundlePath_.empty() && workspace.fileExists(resource.string())) return resource;
    const std::filesystem::path fallback{std::string(texts::fallbackPath)};
    if (workspace.fileExists(fallback.string())) return fallback;
    return std::nullopt;
}

void LoggingProfileActions::installMobileConfig()
{
    auto url = mobileConfigURL();
    if (!url) return;
    workspace_.openURL(fileURL(*url));
    // The settings follow the profile even if the user asks again meanwhile: never withdrawn.
    queue_
        .after(profilesPaneDelay, life_.guard([this] {
            if (openProfilesSettings) openProfilesSettings();
        }))
        .detach();
    vm_.appendLog(vm_.makeLogEntry(SignalChannel::system, std::string(appTexts::lifecycle::noCode), "",
        std::string(texts::openedEvent), std::string(texts::openedSummary), false));
}

void LoggingProfileActions::revealMobileConfig()
{
    if (auto url = mobileConfigURL()) workspace_.revealInFileViewer(url->string());
}

} // namespace tovaro
