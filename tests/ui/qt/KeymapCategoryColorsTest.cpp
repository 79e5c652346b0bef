/*
 * Checks KeymapCategoryColors::of, which maps a keymap category and a palette to a set of colour
 * roles. It compares the result against a table of expected values for dark and light palettes. It
 * also checks that increased contrast replaces every category's weak card edge with the palette's
 * card border. Colours are compared by exact ARGB value, so even an opacity rounding difference
 * fails.
 */
#include "ui/qt/KeymapCategoryColors.h"

#include "ui/kit/VeltaColor.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace tovaro;

namespace {

::testing::AssertionResult same(const QColor& actual, const QColor& expected)
{
    // rgba() covers all four channels; on mismatch both colours are printed as #AARRGGBB.
    if (actual.rgba() == expected.rgba()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.name(QColor::HexArgb).toStdString() << " instead of "
                                         << expected.name(QColor::HexArgb).toStdString();
}

} // namespace

TEST(KeymapCategoryColors, EachCategoryTakesItsRolesInBothAppearances)
{
    // Each row picks one colour role through a pointer to member, so a single loop checks any
    // role. The expected value is computed from the very palette the row builds.
    struct Row {
        KeymapCategory category;
        bool dark;
        QColor KeymapCategoryColors::*field;
        std::function<QColor(const VeltaPalette&)> expected;
        const char* what;
    };
    using C = KeymapCategoryColors;
    const std::vector<Row> rows{
        {KeymapCategory::voxley, true, &C::pillFill, [](auto& p) { return veltaOpacity(p.accentSoft, 0.82); },
            "voxley pill dark"},
        {KeymapCategory::voxley, false, &C::cardStrokeWeak, [](auto& p) { return veltaOpacity(p.accent, 0.42); },
            "voxley weak light"},
        {KeymapCategory::navigation, true, &C::accent, [](auto&) { return veltaColor(0x8B95A8); },
            "navigation accent dark"},
        {KeymapCategory::navigation, false, &C::cardStrokeStrong, [](auto&) { return veltaColor(0x5B6476, 0.85); },
            "navigation strong light"},
        {KeymapCategory::navigation, false, &C::cardStrokeWeak, [](auto& p) { return p.cardBorder; },
            "navigation weak"},
        {KeymapCategory::media, true, &C::accent, [](auto& p) { return p.mint; }, "media accent dark"},
        {KeymapCategory::media, false, &C::accent, [](auto&) { return veltaColor(0x0F9D85); }, "media accent light"},
        {KeymapCategory::media, true, &C::pillFill, [](auto& p) { return veltaOpacity(p.mintBg, 0.85); },
            "media pill dark"},
        {KeymapCategory::system, true, &C::eyebrowColor, [](auto&) { return veltaColor(0xFCD373); },
            "system eyebrow dark"},
        {KeymapCategory::system, false, &C::eyebrowColor, [](auto&) { return veltaColor(0x9F6000); },
            "system eyebrow light"},
        {KeymapCategory::system, false, &C::pillText, [](auto& p) { return p.warning; }, "system pill text"},
        {KeymapCategory::system, true, &C::cardStrokeWeak, [](auto&) { return veltaColor(0xF5B43B, 0.36); },
            "system weak dark"},
    };
    for (const auto& row : rows) {
        // The second argument is false here for standard contrast; the next test passes true.
        VeltaPalette palette(row.dark, false);
        EXPECT_TRUE(same(KeymapCategoryColors::of(row.category, palette).*(row.field), row.expected(palette)))
            << row.what;
    }
}

TEST(KeymapCategoryColors, IncreasedContrastMakesEveryWeakEdgeTheCardBorder)
{
    for (bool dark : {true, false}) {
        VeltaPalette palette(dark, true);
        // Covers every category for both appearances, so a newly added category is checked without
        // editing this test.
        for (auto category : allCases<KeymapCategory>())
            EXPECT_TRUE(same(KeymapCategoryColors::of(category, palette).cardStrokeWeak, palette.cardBorder));
    }
}
