#pragma once

#include "core/MainQueue.h"
#include "platform/PrivilegedShell.h"

#include <string_view>

namespace tovaro {

// For systems without an administrator prompt the application can drive (Linux desktops): every
// run fails at once with a message saying so, and nothing is executed. The installation then
// reports that message as its failure. Main queue only.
class UnavailablePrivilegedShell final : public PrivilegedShell {
public:
    static constexpr std::string_view unavailableMessage = "本系统不支持以管理员权限安装虚拟麦驱动";

    explicit UnavailablePrivilegedShell(MainQueue& queue)
        : queue_(queue)
    {
    }

    void run(const std::string& command, Completion completion) override;

private:
    MainQueue& queue_;
};

} // namespace tovaro
