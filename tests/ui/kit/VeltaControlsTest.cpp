/*
 * Drives the Velta widget kit with QTest mouse and key events. It checks what each control reports
 * and how it picks its sizes and colours from a VeltaPalette. Switches and segmented controls
 * report user changes through their onToggle and onSelect callbacks, and buttons through
 * QAbstractButton::clicked. Programmatic setters change state without calling back. Colours are
 * checked against palette roles rather than fixed values. VeltaLiveDot's pulse depends on the
 * process-wide VeltaMotion reduce-motion flag, which its test turns back off at the end.
 */
#include "ui/kit/VeltaBadge.h"
#include "ui/kit/VeltaGlassButton.h"
#include "ui/kit/VeltaIconButton.h"
#include "ui/kit/VeltaKeycap.h"
#include "ui/kit/VeltaLiveDot.h"
#include "ui/kit/VeltaMotion.h"
#include "ui/kit/VeltaPrimaryPillButton.h"
#include "ui/kit/VeltaSegmentedControl.h"
#include "ui/kit/VeltaSwitch.h"

#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace tovaro;

namespace {
// Palettes shared by all tests; the first constructor flag is true for the one named dark.
const VeltaPalette dark(true, false);
const VeltaPalette light(false, false);

// Builds primary button options with only the symbol and the optional tint set, leaving every
// other option at its default.
VeltaPrimaryPillButtonOptions primaryWith(std::string symbol, std::optional<QColor> tint = std::nullopt)
{
    VeltaPrimaryPillButtonOptions options;
    options.systemImage = std::move(symbol);
    options.tintOverride = tint;
    return options;
}

// The same for glass buttons, with destructive as the only other field set.
VeltaGlassButtonOptions glassWith(std::string symbol, bool destructive = false)
{
    VeltaGlassButtonOptions options;
    options.systemImage = std::move(symbol);
    options.destructive = destructive;
    return options;
}
} // namespace

TEST(VeltaSwitch, AClickFlipsItAndReportsTheNewStateButSettingItDoesNot)
{
    VeltaSwitch toggle(dark);
    std::vector<bool> reported;
    toggle.onToggle = [&](bool on) { reported.push_back(on); };
    QTest::mouseClick(&toggle, Qt::LeftButton);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    toggle.setOn(true);
    // The two clicks report true and then false. The later setOn(true) changes the state without a
    // report, so the list stays at two entries.
    EXPECT_EQ(reported, (std::vector<bool>{true, false}));
    EXPECT_TRUE(toggle.isOn());
}

TEST(VeltaSwitch, DisabledSwitchIgnoresClicksAndTheTrackIsAccentOnlyWhenOn)
{
    // The second constructor argument gives the smaller switch, 30 by 17 instead of the default 36
    // by 20.
    VeltaSwitch toggle(light, true);
    EXPECT_EQ(toggle.sizeHint(), QSize(30, 17));
    EXPECT_EQ(VeltaSwitch(light).sizeHint(), QSize(36, 20));
    bool called = false;
    toggle.onToggle = [&](bool) { called = true; };
    // Qt does not deliver mouse presses to a disabled widget, so neither the callback nor the
    // state changes.
    toggle.setEnabled(false);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_FALSE(called);
    EXPECT_FALSE(toggle.isOn());
    // Only an on switch uses an accent colour. The third flag swaps accent for accentHover.
    EXPECT_EQ(VeltaSwitch::trackColor(light, true, false), light.accent);
    EXPECT_EQ(VeltaSwitch::trackColor(light, true, true), light.accentHover);
    EXPECT_NE(VeltaSwitch::trackColor(light, false, false), light.accent);
}

TEST(VeltaSegmentedControl, ClickingAnOptionSelectsItAndReportsItsValue)
{
    VeltaSegmentedControl control(dark, {{"system", "跟随系统"}, {"light", "浅色"}, {"dark", "深色"}});
    // Sized to its hint so optionRect returns real geometry for the click position.
    control.resize(control.sizeHint());
    std::vector<QString> reported;
    control.onSelect = [&](const QString& value) { reported.push_back(value); };
    // Clicks the centre of the third option, index 2, which is dark.
    QTest::mouseClick(&control, Qt::LeftButton, {}, control.optionRect(2).center().toPoint());
    EXPECT_EQ(control.selection(), "dark");
    control.setSelection("light");
    EXPECT_EQ(control.selection(), "light");
    // Left moves from light to system and reports it. setSelection("light") just before is not
    // reported, so only dark and system are recorded.
    QTest::keyClick(&control, Qt::Key_Left);
    EXPECT_EQ(reported, (std::vector<QString>{"dark", "system"}));
}

TEST(VeltaButtons, ClicksReachTheActionUnlessDisabled)
{
    VeltaPrimaryPillButton primary(dark, "打开主窗口", primaryWith("macwindow"));
    VeltaGlassButton glass(dark, "退出", glassWith("power"));
    VeltaIconButton icon(dark, "ellipsis", "更多");
    for (QAbstractButton* button : std::vector<QAbstractButton*>{&primary, &glass, &icon}) {
        // Sized so the default click, at the widget's centre, lands inside the button.
        button->resize(button->sizeHint());
        // Declared for each button, so each must count exactly one click, the one made while
        // enabled.
        int clicks = 0;
        QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
        QTest::mouseClick(button, Qt::LeftButton);
        button->setEnabled(false);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(clicks, 1) << button->text().toStdString();
    }
    EXPECT_EQ(icon.toolTip(), "更多");
    EXPECT_EQ(primary.sizeHint().height(), 34);
    EXPECT_EQ(glass.sizeHint().height(), 30);
    EXPECT_EQ(icon.sizeHint(), QSize(28, 28));
}

TEST(VeltaButtons, ColourRolesFollowTheirStates)
{
    VeltaPrimaryPillButton primary(light, "go");
    EXPECT_EQ(primary.fillColor(), light.accent);
    // An explicit tint replaces the accent as the fill.
    VeltaPrimaryPillButton tinted(light, "go", primaryWith("", QColor(Qt::red)));
    EXPECT_EQ(tinted.fillColor(), QColor(Qt::red));

    VeltaGlassButton plain(light, "x");
    EXPECT_EQ(plain.fillColor(), light.fieldBg);
    EXPECT_EQ(plain.contentColor(), light.text);
    EXPECT_EQ(VeltaGlassButton(light, "x", glassWith("", true)).contentColor(), light.danger);
    // Highlighting swaps both the fill and the content colour to the soft accent roles.
    plain.setHighlighted(true);
    EXPECT_EQ(plain.fillColor(), light.accentSoft);
    EXPECT_EQ(plain.contentColor(), light.accentSoftFg);

    VeltaIconButton icon(dark, "gearshape", "设置");
    EXPECT_EQ(icon.iconColor(), dark.inkSecondary);
    // Being active moves the icon from inkSecondary to the soft accent foreground.
    icon.setActive(true);
    EXPECT_EQ(icon.iconColor(), dark.accentSoftFg);
}

TEST(VeltaKeycap, TonesChooseFillAndTextAndTheTextIsTrimmed)
{
    // Surrounding whitespace is trimmed from the keycap text.
    VeltaKeycap key(light, "  ⌘C ");
    EXPECT_EQ(key.text(), "⌘C");
    EXPECT_EQ(key.textColor(), light.text);
    EXPECT_EQ(key.sizeHint().height(), 20);
    key.setTone(VeltaKeycap::Tone::live);
    EXPECT_EQ(key.textColor(), light.accentSoftFg);
    // The live tone fills with the accent at about 0.42 alpha, so colour and alpha are compared
    // separately.
    EXPECT_EQ(key.fillColor().rgb(), light.accent.rgb());
    EXPECT_NEAR(key.fillColor().alphaF(), 0.42, 0.01);
    key.setTone(VeltaKeycap::Tone::solidAccent);
    EXPECT_EQ(key.textColor(), QColor(Qt::white));
    // The default tone's text colour depends on the palette: text in light, inkSecondary in dark.
    VeltaKeycap darkKey(dark, "Esc");
    EXPECT_EQ(darkKey.textColor(), dark.inkSecondary);
}

TEST(VeltaLiveDot, PulsesOnlyWhenAskedAndMotionIsNotReduced)
{
    // Reduce-motion is global state, so it is set explicitly here and turned off again at the end.
    VeltaMotion::setReduceMotion(false);
    VeltaLiveDot dot(Qt::red, 6, true);
    EXPECT_TRUE(dot.isPulsing());
    dot.setPulse(false);
    EXPECT_FALSE(dot.isPulsing());
    VeltaMotion::setReduceMotion(true);
    // With motion reduced, asking for a pulse leaves the dot still.
    dot.setPulse(true);
    EXPECT_FALSE(dot.isPulsing());
    VeltaMotion::setReduceMotion(false);
}

TEST(VeltaBadge, GrowsWithItsText)
{
    VeltaBadge::Style style;
    style.background = Qt::black;
    style.foreground = Qt::white;
    VeltaBadge badge("FW", style);
    int narrow = badge.sizeHint().width();
    // The width grows with the text while the height stays at 22.
    badge.setText("FW 26.0.1");
    EXPECT_GT(badge.sizeHint().width(), narrow);
    EXPECT_EQ(badge.sizeHint().height(), 22);
}
