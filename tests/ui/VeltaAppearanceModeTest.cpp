/*
 * Covers VeltaAppearanceMode: its case list, raw values, labels, and the platform appearance and
 * colour scheme each case maps to. It also covers loading and saving the mode through a simulated
 * user defaults store under the veltaAppearance key. The system case maps to no platform
 * appearance and no colour scheme. Loading falls back to system for a missing key, an unknown or
 * differently cased string, or a value of another type.
 */
#include "ui/VeltaAppearanceMode.h"

#include "platform/sim/SimUserDefaults.h"
#include "ui/UserDefaultsKeys.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tovaro;

TEST(VeltaAppearanceMode, CasesHaveTheirRawValuesLabelsAndPlatformLooks)
{
    EXPECT_EQ(allVeltaAppearanceModes,
        (std::array{VeltaAppearanceMode::system, VeltaAppearanceMode::light, VeltaAppearanceMode::dark}));
    EXPECT_EQ(rawValue(VeltaAppearanceMode::system), "");
    EXPECT_EQ(rawValue(VeltaAppearanceMode::light), "light");
    EXPECT_EQ(rawValue(VeltaAppearanceMode::dark), "dark");
    EXPECT_EQ(label(VeltaAppearanceMode::system), "跟随系统");
    EXPECT_EQ(label(VeltaAppearanceMode::light), "浅色");
    EXPECT_EQ(label(VeltaAppearanceMode::dark), "深色");
    EXPECT_EQ(platformAppearance(VeltaAppearanceMode::system), std::nullopt);
    EXPECT_EQ(platformAppearance(VeltaAppearanceMode::light), PlatformAppearance::aqua);
    EXPECT_EQ(platformAppearance(VeltaAppearanceMode::dark), PlatformAppearance::darkAqua);
    EXPECT_EQ(colorScheme(VeltaAppearanceMode::system), std::nullopt);
    EXPECT_EQ(colorScheme(VeltaAppearanceMode::light), ColorScheme::light);
    EXPECT_EQ(colorScheme(VeltaAppearanceMode::dark), ColorScheme::dark);
    EXPECT_EQ(fromRawValue<VeltaAppearanceMode>(""), VeltaAppearanceMode::system);
    // Unlike loading, fromRawValue gives no mode at all for an unrecognised string instead of
    // falling back to system.
    EXPECT_EQ(fromRawValue<VeltaAppearanceMode>("Dark"), std::nullopt);
}

TEST(VeltaAppearanceMode, LoadReadsLightAndDarkAndTreatsEverythingElseAsSystem)
{
    struct Row {
        std::optional<std::string> stored;
        VeltaAppearanceMode expected;
    };
    const std::vector<Row> rows{
        {std::nullopt, VeltaAppearanceMode::system},
        {"", VeltaAppearanceMode::system},
        {"light", VeltaAppearanceMode::light},
        {"dark", VeltaAppearanceMode::dark},
        {"DARK", VeltaAppearanceMode::system},
        {"sepia", VeltaAppearanceMode::system},
    };
    for (const auto& row : rows) {
        // A fresh store for each row keeps one row's value from reaching the next; the absent row
        // writes nothing.
        sim::SimUserDefaults defaults;
        if (row.stored) defaults.setString(defaultsKeys::veltaAppearance, *row.stored);
        EXPECT_EQ(loadVeltaAppearanceMode(defaults), row.expected) << row.stored.value_or("(absent)");
    }
}

TEST(VeltaAppearanceMode, LoadIgnoresAValueOfAnotherType)
{
    sim::SimUserDefaults defaults;
    // A boolean stored under the same key is not read as a mode, so loading gives system.
    defaults.setBool(defaultsKeys::veltaAppearance, true);
    EXPECT_EQ(loadVeltaAppearanceMode(defaults), VeltaAppearanceMode::system);
}

TEST(VeltaAppearanceMode, SaveWritesTheRawValueAndLoadReadsItBack)
{
    sim::SimUserDefaults defaults;
    for (auto mode : allVeltaAppearanceModes) {
        saveVeltaAppearanceMode(defaults, mode);
        // The key is spelled out literally here, which pins the stored name that
        // defaultsKeys::veltaAppearance has to keep.
        EXPECT_EQ(defaults.stringValue("veltaAppearance"), std::string(rawValue(mode)));
        EXPECT_EQ(loadVeltaAppearanceMode(defaults), mode);
    }
}
