/*
 * Describes how each desktop action is carried out. A constant table gives every case a raw value
 * and, separately for macOS and for Linux desktops, a label and an effect, which is either a key
 * combination or a program with fixed arguments. Lookups index the table by the enumeration's
 * value and then pick the column for the requested desktop flavour.
 */
#include "model/SystemAction.h"

#include <array>

namespace tovaro {

namespace {

using Kind = SystemActionEffect::Kind;

// Modifier and argument lists live at namespace scope with static storage because the returned
// effects hold spans into them; those spans stay valid for the whole run.
constexpr std::array<ModifierName, 0> noModifiers{};
constexpr std::array command{ModifierName::command};
constexpr std::array control{ModifierName::control};
constexpr std::array option{ModifierName::option};
constexpr std::array controlCommand{ModifierName::control, ModifierName::command};
constexpr std::array shiftCommand{ModifierName::shift, ModifierName::command};

constexpr std::array<std::string_view, 1> displaySleepArguments{"displaysleepnow"};
constexpr std::array<std::string_view, 1> lockSessionArguments{"lock-session"};
constexpr std::array<std::string_view, 3> dpmsOffArguments{"dpms", "force", "off"};

constexpr SystemActionEffect keys(Key key, std::span<const ModifierName> modifiers)
{
    return {Kind::keyCombo, key, modifiers, {}, {}};
}

// A program effect has an empty modifier span; the path and the argument list are the parts this
// kind carries.
constexpr SystemActionEffect program(std::string_view path, std::span<const std::string_view> arguments)
{
    return {Kind::program, Key::a, {}, path, arguments};
}

struct Performance {
    std::string_view label;
    SystemActionEffect effect;
};

struct Row {
    SystemAction action;
    std::string_view raw;
    Performance macOS;
    // What Linux desktops use for the same job: the launcher and search on a Super tap (GNOME,
    // KDE, Cinnamon), Plasma's overview, show desktop, the previous window, the session lock
    // through logind (any desktop whose locker follows logind), the screenshot tool on Print
    // (area selection on GNOME and KDE), and display power management of the X server.
    Performance linuxDesktop;
};

// The Linux column uses ModifierName::command for the Super key and option for Alt. For example,
// missionControl on Linux is keys(Key::w, command), and modifierKey(command) gives Key::leftMeta,
// so the combination is Super+W.
constexpr std::array<Row, 7> rows{{
    {SystemAction::spotlight, "spotlight", {"聚焦搜索 (⌘Space)", keys(Key::space, command)},
        {"聚焦搜索 (Super)", keys(Key::leftMeta, noModifiers)}},
    {SystemAction::missionControl, "missionControl", {"调度中心 · F3 (⌃↑)", keys(Key::upArrow, control)},
        {"调度中心 (Super+W)", keys(Key::w, command)}},
    {SystemAction::showDesktop, "showDesktop", {"显示桌面 (F11)", keys(Key::f11, noModifiers)},
        {"显示桌面 (Super+D)", keys(Key::d, command)}},
    {SystemAction::appSwitch, "appSwitch", {"切换上一应用 (⌘Tab)", keys(Key::tab, command)},
        {"切换上一应用 (Alt+Tab)", keys(Key::tab, option)}},
    {SystemAction::lockScreen, "lockScreen", {"锁定屏幕 (⌃⌘Q)", keys(Key::q, controlCommand)},
        {"锁定屏幕", program("/usr/bin/loginctl", lockSessionArguments)}},
    {SystemAction::screenshotArea, "screenshotArea", {"区域截图 (⇧⌘4)", keys(Key::digit4, shiftCommand)},
        {"区域截图 (Print)", keys(Key::printScreen, noModifiers)}},
    {SystemAction::sleepDisplay, "sleepDisplay", {"关闭显示器", program("/usr/bin/pmset", displaySleepArguments)},
        {"关闭显示器", program("/usr/bin/xset", dpmsOffArguments)}},
}};

// The table is indexed by the enumeration's value.
static_assert([] {
    for (size_t i = 0; i < rows.size(); ++i)
        if (static_cast<size_t>(rows[i].action) != i) return false;
    return true;
}());

// allCases follows the table order, which the static_assert ties to the enumeration order.
constexpr std::array<SystemAction, rows.size()> cases = [] {
    std::array<SystemAction, rows.size()> out{};
    for (size_t i = 0; i < rows.size(); ++i) out[i] = rows[i].action;
    return out;
}();

const Row& row(SystemAction action)
{
    return rows[static_cast<size_t>(action)];
}

const Performance& performance(SystemAction action, DesktopFlavour flavour)
{
    // Any flavour other than linuxDesktop gets the macOS column.
    return flavour == DesktopFlavour::linuxDesktop ? row(action).linuxDesktop : row(action).macOS;
}

} // namespace

std::string_view rawValue(SystemAction action)
{
    return row(action).raw;
}

std::string_view label(SystemAction action, DesktopFlavour flavour)
{
    return performance(action, flavour).label;
}

SystemActionEffect effect(SystemAction action, DesktopFlavour flavour)
{
    return performance(action, flavour).effect;
}

template <> std::span<const SystemAction> allCases<SystemAction>()
{
    return cases;
}

} // namespace tovaro
