#pragma once

#include "platform/Workspace.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace tovaro {

// The simulated machine's workspace: a home folder, a set of existing paths, the installed
// applications by bundle identifier, and a record of every request to open an application or a
// URL or to reveal a file. Main queue only.
class SimWorkspace final : public Workspace {
public:
    struct Request {
        std::string kind; // "app", "url" or "reveal"
        std::string target;
        bool operator==(const Request&) const = default;
    };

    explicit SimWorkspace(std::string home = "/Users/sim")
        : home_(std::move(home))
    {
    }

    std::string homeDirectory() const override { return home_; }
    bool fileExists(const std::string& path) const override { return files_.count(path) > 0; }
    std::optional<std::string> applicationPath(const std::string& bundleIdentifier) const override;
    void openApplication(const std::string& path) override { requests_.push_back(Request{"app", path}); }
    void openURL(const std::string& url) override { requests_.push_back(Request{"url", url}); }
    void revealInFileViewer(const std::string& path) override { requests_.push_back(Request{"reveal", path}); }

    void addFile(const std::string& path) { files_.insert(path); }
    // Installs an application bundle at `path` (which then exists) under that identifier.
    void installApplication(const std::string& bundleIdentifier, const std::string& path);

    const std::vector<Request>& requests() const { return requests_; }

private:
    std::string home_;
    std::set<std::string> files_;
    std::map<std::string, std::string> applications_;
    std::vector<Request> requests_;
};

} // namespace tovaro
