/*
 * Tests that VeltaPalette, built from a dark flag and a high-contrast flag, fills its colour roles
 * with fixed values. It also tests that veltaColor and veltaOpacity turn a hex value and an
 * opacity into a QColor. A table of pointers to QColor members lets one loop check many roles
 * across all four combinations of appearance and contrast. Increased contrast should clear the
 * rims and thicken the hairline.
 */
#include "ui/kit/VeltaPalette.h"

#include "ui/kit/VeltaColor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace tovaro;

namespace {

// One expectation: a role label for the failure message, the member to read, the two constructor
// flags, a 24-bit RGB value and an opacity from 0 to 1.
struct Expected {
    const char* role;
    // A pointer to a member lets each row choose which QColor of a freshly built palette to
    // compare.
    QColor VeltaPalette::*field;
    bool dark;
    bool highContrast;
    std::uint32_t hex;
    double alpha;
};

// Colours compare in 8-bit channels, as they are stored.
::testing::AssertionResult sameColour(const QColor& actual, std::uint32_t hex, double alpha)
{
    // The expected colour goes through the same veltaColor conversion, so a fractional alpha such
    // as 0.042 rounds the same way on both sides and exact RGBA equality works.
    QColor expected = veltaColor(hex, alpha);
    if (actual.rgba() == expected.rgba()) return ::testing::AssertionSuccess();
    // The failure message shows both colours as #AARRGGBB.
    return ::testing::AssertionFailure() << actual.name(QColor::HexArgb).toStdString() << " instead of "
                                         << expected.name(QColor::HexArgb).toStdString();
}

} // namespace

TEST(VeltaPalette, RolesHaveTheirValuesForEachAppearanceAndContrast)
{
    using P = VeltaPalette;
    const std::vector<Expected> table{
        // Normal contrast, opaque and translucent, in both appearances.
        {"background", &P::background, true, false, 0x111110, 1},
        {"background", &P::background, false, false, 0xFDFDFC, 1},
        {"accent", &P::accent, true, false, 0x5C64E4, 1},
        {"accent", &P::accent, false, false, 0x525AE0, 1},
        {"danger", &P::danger, false, false, 0xCE2C31, 1},
        {"sidebarBg", &P::sidebarBg, true, false, 0xFFFFFF, 0.042},
        {"mainBg", &P::mainBg, true, false, 0x12141B, 0.44},
        {"cardHairline", &P::cardHairline, false, false, 0x1E2952, 0.08},
        {"rowHover", &P::rowHover, false, false, 0x21201C, 0.045},
        {"popoverBg", &P::popoverBg, true, false, 0x181B24, 0.72},
        {"popoverBg", &P::popoverBg, false, false, 0xF6F9FF, 0.72},
        {"inkMuted", &P::inkMuted, true, false, 0xEEEEEC, 0.56},
        {"mintBg", &P::mintBg, true, false, 0x5BE0C2, 0.14},
        {"mintBg", &P::mintBg, false, false, 0xE5F8F4, 1},
        {"live", &P::live, false, false, 0xEF4444, 1},
        {"shadow", &P::shadow, true, false, 0x000000, 0.30},
        {"segThumbShadow", &P::segThumbShadow, false, false, 0x1E2952, 0.09},
        // Increased contrast: translucent layers turn opaque, borders strong, text full.
        {"textMuted", &P::textMuted, true, true, 0xD4D4D0, 1},
        {"accent", &P::accent, true, true, 0x525AE0, 1},
        {"popoverBg", &P::popoverBg, true, true, 0x202126, 1},
        {"popoverBg", &P::popoverBg, false, true, 0xFFFFFF, 1},
        {"cardHover", &P::cardHover, false, true, 0xF4F5F7, 1},
        {"popoverBorder", &P::popoverBorder, true, true, 0x8C8C88, 1},
        {"segBorder", &P::segBorder, false, true, 0x6B6B66, 1},
        {"railSep", &P::railSep, false, true, 0x000000, 0.40},
        {"rowActive", &P::rowActive, true, true, 0xFFFFFF, 0.20},
        {"segThumb", &P::segThumb, false, true, 0xFFFFFF, 1},
        {"inkSecondary", &P::inkSecondary, true, true, 0xEEEEEC, 1},
        // Roles that increased contrast does not name keep their values.
        {"accent", &P::accent, false, true, 0x525AE0, 1},
        {"mint", &P::mint, true, true, 0x5BE0C2, 1},
        {"dangerBg", &P::dangerBg, false, true, 0xFEEBEC, 1},
    };
    for (const auto& row : table) {
        // A new palette is built for each row from that row's flags, and .* reads the member the
        // row names.
        VeltaPalette palette(row.dark, row.highContrast);
        EXPECT_TRUE(sameColour(palette.*(row.field), row.hex, row.alpha))
            << row.role << (row.dark ? " dark" : " light") << (row.highContrast ? " high contrast" : "");
    }
}

TEST(VeltaPalette, IncreasedContrastClearsTheRimsAndThickensTheHairline)
{
    for (bool dark : {true, false}) {
        VeltaPalette normal(dark, false);
        VeltaPalette strong(dark, true);
        // Under normal contrast the top rim and the card highlight have some alpha. Under
        // increased contrast both are fully transparent and the hairline grows from 0.5 to 1.0.
        // Both flags stay readable as public fields.
        EXPECT_GT(normal.topRim.alpha(), 0);
        EXPECT_GT(normal.cardTopHighlight.alpha(), 0);
        EXPECT_EQ(strong.topRim.alpha(), 0);
        EXPECT_EQ(strong.cardTopHighlight.alpha(), 0);
        EXPECT_EQ(normal.hairline(), 0.5);
        EXPECT_EQ(strong.hairline(), 1.0);
        EXPECT_EQ(strong.dark, dark);
        EXPECT_TRUE(strong.highContrast);
    }
}

TEST(VeltaColor, SplitsTheHexValueIntoChannelsWithTheGivenOpacity)
{
    // 0x5C64E4 splits into 0x5C, 0x64 and 0xE4. Alpha is stored in 8 bits, hence the 0.002
    // tolerance.
    QColor color = veltaColor(0x5C64E4, 0.5);
    EXPECT_EQ(color.red(), 0x5C);
    EXPECT_EQ(color.green(), 0x64);
    EXPECT_EQ(color.blue(), 0xE4);
    EXPECT_NEAR(color.alphaF(), 0.5, 0.002);
    // veltaOpacity scales the existing alpha: 0.5 × 0.5 = 0.25.
    EXPECT_NEAR(veltaOpacity(color, 0.5).alphaF(), 0.25, 0.002);
}
