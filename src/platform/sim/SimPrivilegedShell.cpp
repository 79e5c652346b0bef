/*
 * Queues each completion in run order; answer() removes the oldest and posts it to the main queue,
 * so it never runs inside run() or answer() itself.
 */
#include "platform/sim/SimPrivilegedShell.h"

namespace tovaro {

void SimPrivilegedShell::run(const std::string& command, Completion completion)
{
    commands_.push_back(command);
    pending_.push_back(std::move(completion));
    if (autoAnswer_) answer(*autoAnswer_);
}

bool SimPrivilegedShell::answer(Answer answer)
{
    if (pending_.empty()) return false;
    Completion completion = std::move(pending_.front());
    pending_.pop_front();
    queue_.post([completion = std::move(completion), answer = std::move(answer)] {
        if (completion) completion(answer.success, answer.message);
    });
    return true;
}

} // namespace tovaro
