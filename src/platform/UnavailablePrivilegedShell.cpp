/*
 * Fails every run later: the completion is posted to the main queue, never called inside run.
 */
#include "platform/UnavailablePrivilegedShell.h"

namespace tovaro {

void UnavailablePrivilegedShell::run(const std::string&, Completion completion)
{
    queue_.post([completion = std::move(completion)] {
        if (completion) completion(false, std::string(unavailableMessage));
    });
}

} // namespace tovaro
