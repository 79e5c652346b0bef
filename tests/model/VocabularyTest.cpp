// The four action vocabularies: raw values, order, per-case texts and decoding from raw values.
#include "model/ActionKind.h"
#include "model/MediaAction.h"
#include "model/ModifierName.h"
#include "model/SystemAction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tovaro;

namespace {

// Collects the raw value of each case in the order allCases yields them, so a test can compare the
// whole ordered list with one literal vector.
template <typename Enum> std::vector<std::string> rawValues()
{
    std::vector<std::string> out;
    for (Enum e : allCases<Enum>()) out.emplace_back(rawValue(e));
    return out;
}

// Round-trips every case through its raw value, so a decoder that misses a case or maps it to
// another case fails here.
template <typename Enum> void expectEveryRawValueDecodesToItsCase()
{
    for (Enum e : allCases<Enum>()) {
        auto decoded = fromRawValue<Enum>(rawValue(e));
        // ASSERT inside this void helper returns only from the helper, so one undecodable raw
        // value ends the loop while the calling test goes on. The raw value is streamed into the
        // failure message.
        ASSERT_TRUE(decoded) << rawValue(e);
        EXPECT_EQ(*decoded, e);
    }
}

} // namespace

TEST(ActionKind, CasesInOrderWithRawValuesAndDisplayNames)
{
    // Pairs of raw value and display name, listed in the exact order allCases must return.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"none", "无动作"},
        {"keyCombo", "按键 / 快捷键"},
        {"modifierTap", "单击修饰键"},
        {"modifierHold", "按住修饰键"},
        {"modifierChord", "修饰键组合 (如 fn+左⇧)"},
        {"doubleModifier", "双击修饰键"},
        {"media", "系统媒体键"},
        {"system", "系统快捷动作"},
        {"toggleMouseMode", "切换飞鼠模式"},
        {"text", "输入文本"},
        {"shell", "运行 Shell 命令"},
        {"openApp", "打开应用"},
    };
    auto cases = allCases<ActionKind>();
    // Checking the size with ASSERT first ends the test before the index loop could read past the
    // end of expected when a case is added or removed.
    ASSERT_EQ(cases.size(), expected.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(rawValue(cases[i]), expected[i].first);
        EXPECT_EQ(displayName(cases[i]), expected[i].second);
    }
    // Pins the first and last cases by enum value, not only by their texts.
    EXPECT_EQ(cases.front(), ActionKind::none);
    EXPECT_EQ(cases.back(), ActionKind::openApp);
    expectEveryRawValueDecodesToItsCase<ActionKind>();
}

TEST(ModifierName, CasesInOrderWithSymbolLabelAndKeyCode)
{
    // One row per modifier holding its case, its raw value and the expected details, whose symbol,
    // label and key are also read through the separate accessors.
    struct Row {
        ModifierName modifier;
        const char* raw;
        ModifierDetails details;
    };
    const std::vector<Row> expected{
        {ModifierName::command, "command", {"⌘", "⌘ Command", Key::leftMeta}},
        {ModifierName::option, "option", {"⌥", "⌥ Option", Key::leftAlt}},
        {ModifierName::control, "control", {"⌃", "⌃ Control", Key::leftControl}},
        {ModifierName::shift, "shift", {"⇧", "⇧ Shift", Key::leftShift}},
        {ModifierName::fn, "fn", {"fn", "fn 地球键", Key::fn}},
        {ModifierName::rightOption, "rightOption", {"右⌥", "右 ⌥ Option", Key::rightAlt}},
        {ModifierName::rightCommand, "rightCommand", {"右⌘", "右 ⌘ Command", Key::rightMeta}},
    };
    auto cases = allCases<ModifierName>();
    ASSERT_EQ(cases.size(), expected.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const Row& row = expected[i];
        EXPECT_EQ(cases[i], row.modifier);
        EXPECT_EQ(rawValue(row.modifier), row.raw);
        EXPECT_EQ(symbol(row.modifier), row.details.symbol);
        EXPECT_EQ(label(row.modifier), row.details.label);
        EXPECT_EQ(modifierKey(row.modifier), row.details.key);
        // details() must equal the same three values as a whole, so it has to agree with symbol,
        // label and modifierKey for every case.
        EXPECT_EQ(details(row.modifier), row.details);
    }
    expectEveryRawValueDecodesToItsCase<ModifierName>();
}

TEST(MediaAction, RawValuesAreSnakeCaseWithLabelsAndKeys)
{
    // Raw values here are snake case, and for two cases they differ from the case name: nextTrack
    // is stored as next and previousTrack as previous.
    EXPECT_EQ(rawValues<MediaAction>(),
        (std::vector<std::string>{"volume_up", "volume_down", "mute", "play_pause", "next", "previous"}));
    const std::vector<std::pair<std::string, MediaKey>> expected{
        {"音量加", MediaKey::volumeUp},
        {"音量减", MediaKey::volumeDown},
        {"静音", MediaKey::mute},
        {"播放 / 暂停", MediaKey::playPause},
        {"下一曲", MediaKey::nextTrack},
        {"上一曲", MediaKey::previousTrack},
    };
    auto cases = allCases<MediaAction>();
    ASSERT_EQ(cases.size(), expected.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(label(cases[i]), expected[i].first);
        EXPECT_EQ(mediaKey(cases[i]), expected[i].second);
    }
    // Decoding goes by raw value, so next gives nextTrack; the case name nextTrack itself is
    // refused in the last test.
    EXPECT_EQ(fromRawValue<MediaAction>("next"), MediaAction::nextTrack);
    EXPECT_EQ(fromRawValue<MediaAction>("previous"), MediaAction::previousTrack);
    expectEveryRawValueDecodesToItsCase<MediaAction>();
}

TEST(SystemAction, CasesInOrderWithLabels)
{
    EXPECT_EQ(rawValues<SystemAction>(),
        (std::vector<std::string>{"spotlight", "missionControl", "showDesktop", "appSwitch", "lockScreen",
            "screenshotArea", "sleepDisplay"}));
    // Default labels name the shortcut in parentheses, except sleepDisplay, which has none.
    const std::vector<std::string> labels{
        "聚焦搜索 (⌘Space)",
        "调度中心 · F3 (⌃↑)",
        "显示桌面 (F11)",
        "切换上一应用 (⌘Tab)",
        "锁定屏幕 (⌃⌘Q)",
        "区域截图 (⇧⌘4)",
        "关闭显示器",
    };
    auto cases = allCases<SystemAction>();
    ASSERT_EQ(cases.size(), labels.size());
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(label(cases[i]), labels[i]);
    expectEveryRawValueDecodesToItsCase<SystemAction>();
}

TEST(SystemAction, OnLinuxDesktopsLabelsNameTheLinuxShortcutAndProgramsNeedNoShortcut)
{
    struct Case {
        SystemAction action;
        std::string label;
        SystemActionEffect::Kind kind;
    };
    using Kind = SystemActionEffect::Kind;
    // One row per action, with the Linux label and whether its effect is a key combination or a
    // program; lockScreen and sleepDisplay are the program ones.
    const std::vector<Case> cases{
        {SystemAction::spotlight, "聚焦搜索 (Super)", Kind::keyCombo},
        {SystemAction::missionControl, "调度中心 (Super+W)", Kind::keyCombo},
        {SystemAction::showDesktop, "显示桌面 (Super+D)", Kind::keyCombo},
        {SystemAction::appSwitch, "切换上一应用 (Alt+Tab)", Kind::keyCombo},
        {SystemAction::lockScreen, "锁定屏幕", Kind::program},
        {SystemAction::screenshotArea, "区域截图 (Print)", Kind::keyCombo},
        {SystemAction::sleepDisplay, "关闭显示器", Kind::program},
    };
    // Comparing with the number of cases makes a new SystemAction fail here until it gets a Linux
    // row.
    ASSERT_EQ(cases.size(), allCases<SystemAction>().size());
    for (const Case& c : cases) {
        EXPECT_EQ(label(c.action, DesktopFlavour::linuxDesktop), c.label) << rawValue(c.action);
        EXPECT_EQ(effect(c.action, DesktopFlavour::linuxDesktop).kind, c.kind) << rawValue(c.action);
        // The default stays the macOS one, which the simulated machine's transcripts show.
        EXPECT_EQ(label(c.action), label(c.action, DesktopFlavour::macOS));
    }
}

TEST(Vocabulary, DecodingOnlyAcceptsExactRawValues)
{
    // Case names that differ from raw values, other capitalisation, blanks and empty text.
    EXPECT_FALSE(fromRawValue<MediaAction>("volumeUp"));
    EXPECT_FALSE(fromRawValue<MediaAction>("nextTrack"));
    EXPECT_FALSE(fromRawValue<MediaAction>("Mute"));
    EXPECT_FALSE(fromRawValue<ModifierName>("Command"));
    // rightShift is not one of the seven modifiers, while Command differs from a raw value only in
    // capitalisation.
    EXPECT_FALSE(fromRawValue<ModifierName>("rightShift"));
    // Leading and trailing blanks are not trimmed before matching, as the next check also shows.
    EXPECT_FALSE(fromRawValue<ModifierName>(" fn"));
    EXPECT_FALSE(fromRawValue<ActionKind>("keycombo"));
    // Empty text matches no case, not even none, whose raw value is the word none.
    EXPECT_FALSE(fromRawValue<ActionKind>(""));
    EXPECT_FALSE(fromRawValue<SystemAction>("spotlight "));
}
