#pragma once

#include "core/MainQueue.h"
#include "platform/PrivilegedShell.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace tovaro {

// The simulated machine's administrator shell: it runs nothing. It records every command and
// answers as the test says, either at once (setAutoAnswer) or when answer() is called, always
// through the main queue like the real runner. Main queue only.
class SimPrivilegedShell final : public PrivilegedShell {
public:
    struct Answer {
        bool success = true;
        std::string message;
    };
    // What the system reports when the user cancels the password prompt.
    static constexpr const char* cancelledMessage = "0:56: execution error: User canceled. (-128)";

    explicit SimPrivilegedShell(MainQueue& queue)
        : queue_(queue)
    {
    }

    void run(const std::string& command, Completion completion) override;

    // Every command run, in order.
    const std::vector<std::string>& commands() const { return commands_; }
    size_t pendingCount() const { return pending_.size(); }
    // Completes the oldest pending run (posted on the main queue). False when none is pending.
    bool answer(Answer answer);
    // Later runs complete at once with this answer (nullopt: they wait for answer()).
    void setAutoAnswer(std::optional<Answer> answer) { autoAnswer_ = std::move(answer); }

private:
    MainQueue& queue_;
    std::vector<std::string> commands_;
    std::deque<Completion> pending_;
    std::optional<Answer> autoAnswer_;
};

} // namespace tovaro
