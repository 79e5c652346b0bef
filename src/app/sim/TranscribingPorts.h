#pragma once

#include "platform/ProcessLauncher.h"
#include "platform/Workspace.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tovaro::sim {

// The simulator's process launcher as the application sees it: every program the application
// starts is reported (path and arguments, shell commands as the shell invocation they stand
// for), then handed to the simulated machine's launcher. Thread-safe when `inner` and the
// observer are.
class TranscribingProcessLauncher final : public ProcessLauncher {
public:
    using Observer = std::function<void(const std::string& path, const std::vector<std::string>& arguments)>;

    TranscribingProcessLauncher(ProcessLauncher& inner, std::string shell, Observer observer);

    void run(const std::string& path, const std::vector<std::string>& arguments) override;
    void runShellCommand(const std::string& command) override;

private:
    ProcessLauncher& inner_;
    std::string shell_;
    Observer observer_;
};

// The simulator's workspace as the application sees it: every request to open an application
// or a URL or to reveal a file is reported ("app", "url", "reveal" and the target), then handed
// to the simulated machine's workspace. Main queue only.
class TranscribingWorkspace final : public Workspace {
public:
    using Observer = std::function<void(std::string_view kind, const std::string& target)>;

    TranscribingWorkspace(Workspace& inner, Observer observer);

    std::string homeDirectory() const override { return inner_.homeDirectory(); }
    bool fileExists(const std::string& path) const override { return inner_.fileExists(path); }
    std::optional<std::string> applicationPath(const std::string& bundleIdentifier) const override
    {
        return inner_.applicationPath(bundleIdentifier);
    }
    void openApplication(const std::string& path) override;
    void openURL(const std::string& url) override;
    void revealInFileViewer(const std::string& path) override;

private:
    Workspace& inner_;
    Observer observer_;
};

} // namespace tovaro::sim
