/*
 * Maps each ActionKind to its stored raw name and its display name through one table indexed by
 * the enumeration's value. The list of all cases is derived from the same table at compile time.
 */
#include "model/ActionKind.h"

#include <array>

namespace tovaro {

namespace {

struct Row {
    ActionKind kind;
    std::string_view raw;
    std::string_view displayName;
};

constexpr std::array<Row, 12> rows{{
    {ActionKind::none, "none", "无动作"},
    {ActionKind::keyCombo, "keyCombo", "按键 / 快捷键"},
    {ActionKind::modifierTap, "modifierTap", "单击修饰键"},
    {ActionKind::modifierHold, "modifierHold", "按住修饰键"},
    {ActionKind::modifierChord, "modifierChord", "修饰键组合 (如 fn+左⇧)"},
    {ActionKind::doubleModifier, "doubleModifier", "双击修饰键"},
    {ActionKind::media, "media", "系统媒体键"},
    {ActionKind::system, "system", "系统快捷动作"},
    {ActionKind::toggleMouseMode, "toggleMouseMode", "切换飞鼠模式"},
    {ActionKind::text, "text", "输入文本"},
    {ActionKind::shell, "shell", "运行 Shell 命令"},
    {ActionKind::openApp, "openApp", "打开应用"},
}};

// Built at compile time from the table, so allCases lists kinds in table order, which the check
// below makes equal to enumeration order.
constexpr std::array<ActionKind, rows.size()> cases = [] {
    std::array<ActionKind, rows.size()> out{};
    for (size_t i = 0; i < rows.size(); ++i) out[i] = rows[i].kind;
    return out;
}();

// The table is indexed by the enumeration's value.
static_assert([] {
    for (size_t i = 0; i < rows.size(); ++i)
        if (static_cast<size_t>(rows[i].kind) != i) return false;
    return true;
}());

const Row& row(ActionKind kind)
{
    // Precondition: kind must be one of the twelve declared values, since the index is not
    // range-checked.
    return rows[static_cast<size_t>(kind)];
}

} // namespace

std::string_view rawValue(ActionKind kind)
{
    return row(kind).raw;
}
std::string_view displayName(ActionKind kind)
{
    return row(kind).displayName;
}

template <> std::span<const ActionKind> allCases<ActionKind>()
{
    return cases;
}

} // namespace tovaro
