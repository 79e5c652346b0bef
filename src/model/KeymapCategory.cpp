/*
 * Gives each KeymapCategory case its raw string and its display label from one table indexed by
 * the enum's numeric value. allCases lists the cases in declaration order.
 */
#include "model/KeymapCategory.h"

#include <array>

namespace tovaro {

namespace {

struct Row {
    KeymapCategory category;
    std::string_view raw;
    std::string_view label;
};

constexpr std::array<Row, 4> rows{{
    {KeymapCategory::voxley, "voxley", "Voxley 核心"},
    {KeymapCategory::navigation, "navigation", "导航与确认"},
    {KeymapCategory::media, "media", "媒体与音量"},
    {KeymapCategory::system, "system", "系统与飞鼠"},
}};

// Compile-time check that row i holds the case whose value is i. rawValue and label depend on this
// to index rows directly by the cast enum value, so reordering the rows or the enum breaks the
// build instead of returning the wrong text.
static_assert([] {
    for (size_t i = 0; i < rows.size(); ++i)
        if (static_cast<size_t>(rows[i].category) != i) return false;
    return true;
}());

constexpr std::array<KeymapCategory, rows.size()> cases{
    KeymapCategory::voxley, KeymapCategory::navigation, KeymapCategory::media, KeymapCategory::system};

} // namespace

std::string_view rawValue(KeymapCategory category)
{
    return rows[static_cast<size_t>(category)].raw;
}
std::string_view label(KeymapCategory category)
{
    return rows[static_cast<size_t>(category)].label;
}

template <> std::span<const KeymapCategory> allCases<KeymapCategory>()
{
    return cases;
}

} // namespace tovaro
