#pragma once

#include <optional>
#include <string>

namespace tovaro {

// The desktop's workspace: finding and opening applications, opening URLs (settings locations,
// files) and showing files in the file viewer. Main queue only.
class Workspace {
public:
    virtual ~Workspace() = default;

    // The user's home folder, for a leading ~ in paths the user typed.
    virtual std::string homeDirectory() const = 0;
    // True when a file or folder (an application bundle is a folder) exists at `path`.
    virtual bool fileExists(const std::string& path) const = 0;
    // The location of the installed application with this bundle identifier, if there is one.
    virtual std::optional<std::string> applicationPath(const std::string& bundleIdentifier) const = 0;
    // Opens (launches or activates) the application at `path` with a default configuration,
    // without waiting for the outcome.
    virtual void openApplication(const std::string& path) = 0;
    // Hands the URL (a system-settings location, a file URL) to the application the system
    // picks for it, without waiting for the outcome.
    virtual void openURL(const std::string& url) = 0;
    // Shows a file-viewer window with the file or folder at `path` selected.
    virtual void revealInFileViewer(const std::string& path) = 0;
};

} // namespace tovaro
