#include "model/SystemAction.h"

#include <array>

namespace tovaro {

namespace {

struct Row {
    SystemAction action;
    std::string_view raw;
    std::string_view label;
};

constexpr std::array<Row, 7> rows{{
    {SystemAction::spotlight, "spotlight", "聚焦搜索 (⌘Space)"},
    {SystemAction::missionControl, "missionControl", "调度中心 · F3 (⌃↑)"},
    {SystemAction::showDesktop, "showDesktop", "显示桌面 (F11)"},
    {SystemAction::appSwitch, "appSwitch", "切换上一应用 (⌘Tab)"},
    {SystemAction::lockScreen, "lockScreen", "锁定屏幕 (⌃⌘Q)"},
    {SystemAction::screenshotArea, "screenshotArea", "区域截图 (⇧⌘4)"},
    {SystemAction::sleepDisplay, "sleepDisplay", "关闭显示器"},
}};

// The table is indexed by the enumeration's value.
static_assert([] {
    for (size_t i = 0; i < rows.size(); ++i)
        if (static_cast<size_t>(rows[i].action) != i) return false;
    return true;
}());

constexpr std::array<SystemAction, rows.size()> cases = [] {
    std::array<SystemAction, rows.size()> out{};
    for (size_t i = 0; i < rows.size(); ++i) out[i] = rows[i].action;
    return out;
}();

const Row& row(SystemAction action)
{
    return rows[static_cast<size_t>(action)];
}

} // namespace

std::string_view rawValue(SystemAction action)
{
    return row(action).raw;
}
std::string_view label(SystemAction action)
{
    return row(action).label;
}

template <> std::span<const SystemAction> allCases<SystemAction>()
{
    return cases;
}

} // namespace tovaro
