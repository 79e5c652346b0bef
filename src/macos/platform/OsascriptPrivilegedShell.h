#pragma once

#include "core/MainQueue.h"
#include "platform/PrivilegedShell.h"

#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tovaro {

// The administrator shell of macOS: the command goes into an AppleScript "do shell script …
// with administrator privileges", run by "/usr/bin/osascript" "-e" <script>, so the system shows
// its own password prompt. The child runs on a worker thread of its own (standard output to the
// null device, standard error read to its end), and the completion is posted to the main queue.
//
// Threads: run() on the main queue; each run's worker thread only waits for its child and posts.
// The destructor waits for running children.
class OsascriptPrivilegedShell final : public PrivilegedShell {
public:
    static constexpr std::string_view defaultToolPath = "/usr/bin/osascript";

    explicit OsascriptPrivilegedShell(MainQueue& queue, std::string toolPath = std::string(defaultToolPath));
    ~OsascriptPrivilegedShell() override;
    OsascriptPrivilegedShell(const OsascriptPrivilegedShell&) = delete;
    OsascriptPrivilegedShell& operator=(const OsascriptPrivilegedShell&) = delete;

    void run(const std::string& command, Completion completion) override;

    // The command as the inside of an AppleScript string literal: every backslash doubled first,
    // then every double quote preceded by a backslash.
    static std::string appleScriptEscaped(std::string_view command);
    // "do shell script \"<escaped>\" with administrator privileges"
    static std::string script(std::string_view command);

private:
    MainQueue& queue_;
    std::string toolPath_;
    std::mutex lock_; // guards workers_
    std::vector<std::thread> workers_;
};

} // namespace tovaro
