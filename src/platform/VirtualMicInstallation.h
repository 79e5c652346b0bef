#pragma once

#include <functional>
#include <string>

namespace tovaro {

// Makes the virtual microphone part of the machine's audio set-up for good, where the user can
// do that without administrator rights (on Linux, a drop-in file of the sound server in the
// user's configuration): once installed, the sound server makes the device at each of its
// starts, whether the application runs or not. Where this exists, installing and removing the
// driver means this instead of the privileged driver installation.
class VirtualMicInstallation {
public:
    // `success` false comes with what went wrong, in the platform's words.
    using Completion = std::function<void(bool success, const std::string& message)>;

    virtual ~VirtualMicInstallation() = default;

    // Main queue.
    virtual bool isInstalled() const = 0;
    // Main queue. Each calls `completion` exactly once, later, on the main queue.
    virtual void install(Completion completion) = 0;
    virtual void uninstall(Completion completion) = 0;
};

} // namespace tovaro
