#pragma once

#include "core/MainQueue.h"
#include "platform/VirtualMicInstallation.h"

#include <string>
#include <vector>

namespace tovaro {

// The simulated machine's user-level installation of the virtual microphone: a flag, calls
// recorded in order ("install", "uninstall"), answers through the main queue like the real one,
// and a failure a test can ask for. Main queue only.
class SimVirtualMicInstallation final : public VirtualMicInstallation {
public:
    explicit SimVirtualMicInstallation(MainQueue& queue)
        : queue_(queue)
    {
    }

    bool isInstalled() const override { return installed_; }
    void install(Completion completion) override;
    void uninstall(Completion completion) override;

    // Later calls fail with `message` and change nothing (empty: they work again).
    void failWith(std::string message) { failure_ = std::move(message); }
    void setInstalled(bool installed) { installed_ = installed; }
    const std::vector<std::string>& calls() const { return calls_; }

private:
    void finish(bool installed, Completion completion);

    MainQueue& queue_;
    bool installed_ = false;
    std::string failure_;
    std::vector<std::string> calls_;
};

} // namespace tovaro
