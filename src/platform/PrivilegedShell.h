#pragma once

#include <functional>
#include <string>

namespace tovaro {

// Runs a shell command line with administrator rights; the system may first ask the user for
// an administrator password. Used to put the virtual microphone's driver into the system's
// plug-in folder and take it away again.
class PrivilegedShell {
public:
    // `success` is true when the command ran and exited with status 0; `message` is what the
    // runner reported on failure (its trimmed error output, or why it could not start). A
    // cancelled password prompt reports failure with a message containing "-128".
    using Completion = std::function<void(bool success, const std::string& message)>;

    virtual ~PrivilegedShell() = default;

    // Main queue. Calls `completion` exactly once, later, on the main queue.
    virtual void run(const std::string& command, Completion completion) = 0;
};

} // namespace tovaro
