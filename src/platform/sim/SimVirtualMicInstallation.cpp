/*
 * Records each install or uninstall call; finish() then sets the new flag only when no failure
 * text is set and posts the outcome, with that text, to the main queue.
 */
#include "platform/sim/SimVirtualMicInstallation.h"

namespace tovaro {

void SimVirtualMicInstallation::install(Completion completion)
{
    calls_.push_back("install");
    finish(true, std::move(completion));
}

void SimVirtualMicInstallation::uninstall(Completion completion)
{
    calls_.push_back("uninstall");
    finish(false, std::move(completion));
}

void SimVirtualMicInstallation::finish(bool installed, Completion completion)
{
    const bool success = failure_.empty();
    if (success) installed_ = installed;
    queue_.post([completion = std::move(completion), success, message = failure_] {
        if (completion) completion(success, message);
    });
}

} // namespace tovaro
