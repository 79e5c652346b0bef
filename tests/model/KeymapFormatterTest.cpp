/*
 * Fixes the text and symbols KeymapFormatter produces for button bindings: a press's title and
 * keycaps, the long-press sentence, a binding's badge, role and category, and the variants for a
 * Linux desktop. Actions are built with the shared test builders. Each table row names its case,
 * so a failing expectation says which one failed. The last test checks that the guide records
 * KeymapCalloutInfo and KeymapEditGroup compare field by field.
 */
#include "model/KeymapFormatter.h"
#include "model/KeymapCalloutInfo.h"
#include "support/ActionBuilders.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace tovaro;
using namespace tovaro::test::actions;

namespace {

using Strings = std::vector<std::string>;
using Press = KeymapFormatter::Press;

ButtonBinding binding(MappedAction press, std::optional<MappedAction> longPress = std::nullopt)
{
    // Every test binding shares this code, label and symbol, so only the actions differ between
    // cases.
    return ButtonBinding{"0x0042", "上方向键", "chevron.up.circle", std::move(press), std::move(longPress)};
}

struct PressCase {
    const char* name;
    MappedAction action;
    std::string title;
    Strings keycaps;
};

void checkPresses(const std::vector<PressCase>& cases)
{
    for (const auto& c : cases) {
        // Title and keycaps are compared together as one Press.
        EXPECT_EQ(KeymapFormatter::friendlyPress(c.action), (Press{c.title, c.keycaps})) << c.name;
    }
}

} // namespace

TEST(KeymapFormatter, CategoriesHaveTheirRawValuesAndLabelsInOrder)
{
    struct Row {
        KeymapCategory category;
        const char* raw;
        const char* label;
    } rows[] = {
        {KeymapCategory::voxley, "voxley", "Voxley 核心"},
        {KeymapCategory::navigation, "navigation", "导航与确认"},
        {KeymapCategory::media, "media", "媒体与音量"},
        {KeymapCategory::system, "system", "系统与飞鼠"},
    };
    // allCases must list the four categories in this order, and each raw value must round-trip
    // through fromRawValue.
    auto all = allCases<KeymapCategory>();
    ASSERT_EQ(all.size(), std::size(rows));
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i], rows[i].category);
        EXPECT_EQ(rawValue(rows[i].category), rows[i].raw);
        EXPECT_EQ(label(rows[i].category), rows[i].label);
        EXPECT_EQ(fromRawValue<KeymapCategory>(rows[i].raw), rows[i].category);
    }
    // fromRawValue is case-sensitive and rejects the empty string.
    EXPECT_EQ(fromRawValue<KeymapCategory>("Voxley"), std::nullopt);
    EXPECT_EQ(fromRawValue<KeymapCategory>(""), std::nullopt);
}

TEST(KeymapFormatter, RecognisesVoxleyActions)
{
    // A press counts as Voxley in three shapes. The first is option plus key code 0. The second is
    // a chord whose modifiers include fn. The third is a tap, hold or double whose modifier is
    // exactly fn. Repeats collapse, so option option still matches. Another modifier string, right
    // option, another key or another kind breaks the match.
    struct Case {
        const char* name;
        MappedAction action;
        bool voxley;
    } cases[] = {
        {"option A", combo(0, Strings{"option"}), true},
        {"option option A", combo(0, Strings{"option", "option"}), true},
        {"option A plus command", combo(0, Strings{"option", "command"}), false},
        {"right option A", combo(0, Strings{"rightOption"}), false},
        {"plain A", combo(0), false},
        {"option without key", combo(std::nullopt, Strings{"option"}), false},
        {"option S", combo(1, Strings{"option"}), false},
        {"option A with an unknown extra string", combo(0, Strings{"option", "hyper"}), false},
        {"chord with fn", chord(Strings{"fn"}), true},
        {"chord fn shift", chord(Strings{"shift", "fn"}), true},
        {"chord without fn", chord(Strings{"shift", "command"}), false},
        {"chord absent", chord(std::nullopt), false},
        {"fn tap", withModifier(ActionKind::modifierTap, "fn"), true},
        {"fn hold", withModifier(ActionKind::modifierHold, "fn"), true},
        {"fn double", withModifier(ActionKind::doubleModifier, "fn"), true},
        {"tap without modifier", withModifier(ActionKind::modifierTap, std::nullopt), false},
        {"tap FN upper case", withModifier(ActionKind::modifierTap, "FN"), false},
        {"option tap", withModifier(ActionKind::modifierTap, "option"), false},
        {"fn string on a combo", withModifier(ActionKind::keyCombo, "fn"), false},
        {"fn in modifiers of a tap",
            [] {
                // The tap's own modifier is option; fn appearing only in its modifiers list does
                // not make it a Voxley action.
                MappedAction a = withModifier(ActionKind::modifierTap, "option");
                a.modifiers = Strings{"fn"};
                return a;
            }(),
            false},
        {"media", media("play_pause"), false},
        {"none", MappedAction::none(), false},
        {"mouse", MappedAction{.kind = ActionKind::toggleMouseMode}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(KeymapFormatter::isVoxleyAction(c.action), c.voxley) << c.name;
}

TEST(KeymapFormatter, NamesKeyCombinations)
{
    // Known combinations get their own title only when the modifier set matches exactly, with
    // duplicates collapsed. Any other set falls to the general row, which joins modifier symbols
    // in list order, keeps duplicates, drops unknown strings and ends with the key name. A missing
    // key code shows as ? in the title, and the keycaps omit it unless nothing else is left.
    checkPresses({
        {"option A", combo(0, Strings{"option"}), "指哪说哪", {"⌥", "A"}},
        {"undo", combo(6, Strings{"command"}), "撤销上一步", {"⌘", "Z"}},
        {"copy", combo(8, Strings{"command"}), "复制", {"⌘", "C"}},
        {"paste", combo(9, Strings{"command"}), "粘贴", {"⌘", "V"}},
        {"return", combo(36), "回车确认", {"↩"}},
        {"return with absent modifiers", combo(36, std::nullopt), "回车确认", {"↩"}},
        {"command return", combo(36, Strings{"command"}), "强制发送", {"⌘", "↩"}},
        {"command command return", combo(36, Strings{"command", "command"}), "强制发送", {"⌘", "↩"}},
        {"space", combo(49), "空格 / 播放暂停", {"Space"}},
        {"escape", combo(53), "取消 / 退弹窗", {"⎋"}},
        // The set must match exactly; otherwise the general row applies.
        {"command shift return", combo(36, Strings{"command", "shift"}), "⌘⇧↩", {"⌘", "⇧", "↩"}},
        {"shift command return keeps list order", combo(36, Strings{"shift", "command"}), "⇧⌘↩", {"⇧", "⌘", "↩"}},
        {"command escape", combo(53, Strings{"command"}), "⌘⎋", {"⌘", "⎋"}},
        {"unknown modifier string breaks the set", combo(36, Strings{"command", "hyper"}), "⌘↩", {"⌘", "↩"}},
        {"up arrow", combo(126), "↑", {"↑"}},
        {"control option delete", combo(51, Strings{"control", "option"}), "⌃⌥⌫", {"⌃", "⌥", "⌫"}},
        {"right command", combo(0, Strings{"rightCommand"}), "右⌘A", {"右⌘", "A"}},
        {"repeated modifier kept", combo(7, Strings{"command", "command"}), "⌘⌘X", {"⌘", "⌘", "X"}},
        {"unknown key code", combo(200), "Key(200)", {"Key(200)"}},
        {"F16 has no name", combo(106, Strings{"fn"}), "fnKey(106)", {"fn", "Key(106)"}},
        {"no key code", combo(std::nullopt, Strings{"command"}), "⌘?", {"⌘"}},
        {"no key code, no modifiers", combo(std::nullopt), "?", {"?"}},
        {"no key code, only unknown modifiers", combo(std::nullopt, Strings{"hyper"}), "?", {"?"}},
    });
}

TEST(KeymapFormatter, NamesModifierActions)
{
    // Only the fn modifier gets the Voxley titles, and fn double adds an ×2 keycap. Other
    // modifiers read 单击, 按住 or 双击 followed by symbol and name. A missing or unknown modifier shows
    // fn, yet a double without a modifier is titled with Option while its keycap is fn. Chords
    // with fn and shift in any order, with or without more, share one title and two fixed keycaps.
    // Other chords join known symbols with ' + ', and an empty result gets the generic chord title
    // with no keycaps.
    checkPresses({
        {"fn tap", withModifier(ActionKind::modifierTap, "fn"), "Voxley 听写", {"fn"}},
        {"fn hold", withModifier(ActionKind::modifierHold, "fn"), "Voxley 按住说话", {"fn"}},
        {"fn double", withModifier(ActionKind::doubleModifier, "fn"), "Voxley 双击听写", {"fn", "×2"}},
        {"option double", withModifier(ActionKind::doubleModifier, "option"), "双击 ⌥ Option", {"⌥"}},
        {"command double", withModifier(ActionKind::doubleModifier, "command"), "双击 ⌘ Command", {"⌘"}},
        {"right option tap", withModifier(ActionKind::modifierTap, "rightOption"), "单击 右 ⌥ Option", {"右⌥"}},
        {"right option hold", withModifier(ActionKind::modifierHold, "rightOption"), "按住 右 ⌥ Option", {"右⌥"}},
        {"shift hold", withModifier(ActionKind::modifierHold, "shift"), "按住 ⇧ Shift", {"⇧"}},
        {"tap without modifier", withModifier(ActionKind::modifierTap, std::nullopt), "单击 fn", {"fn"}},
        {"hold with unknown modifier", withModifier(ActionKind::modifierHold, "hyper"), "按住 fn", {"fn"}},
        {"double without modifier", withModifier(ActionKind::doubleModifier, std::nullopt), "双击 ⌥ Option", {"fn"}},
        {"fn shift chord", chord(Strings{"fn", "shift"}), "Voxley 翻译", {"fn", "左⇧"}},
        {"shift fn chord with more", chord(Strings{"shift", "command", "fn"}), "Voxley 翻译", {"fn", "左⇧"}},
        {"fn chord without shift", chord(Strings{"fn", "option"}), "fn + ⌥", {"fn", "⌥"}},
        {"command shift chord", chord(Strings{"command", "shift"}), "⌘ + ⇧", {"⌘", "⇧"}},
        {"chord skips unknown", chord(Strings{"hyper", "control"}), "⌃", {"⌃"}},
        {"chord with no valid modifiers", chord(Strings{"hyper"}), "修饰键组合", {}},
        {"chord with empty list", chord(Strings{}), "修饰键组合", {}},
        {"chord absent", chord(std::nullopt), "修饰键组合", {}},
    });
}

TEST(KeymapFormatter, NamesMediaSystemAndOtherActions)
{
    // Media raw values are snake_case; a camelCase name or none gives the generic media title.
    // Volume down's keycap uses U+2212, the minus sign. Unknown or missing system actions fall
    // back to 系统动作. Text drops a leading 文本: prefix, shows an empty label for whitespace only, and
    // cuts after 16 characters with an ellipsis, so the 17 letters abcdefghijklmnopq keep
    // abcdefghijklmnop. Open app shows the bundle's name without path or .app.
    checkPresses({
        {"volume up", media("volume_up"), "音量加", {"VOL +"}},
        {"volume down", media("volume_down"), "音量减", {"VOL \u2212"}},
        {"mute", media("mute"), "系统静音", {"MUTE"}},
        {"play pause", media("play_pause"), "播放 / 暂停", {"⏯"}},
        {"next", media("next"), "下一曲", {"⏭"}},
        {"previous", media("previous"), "上一曲", {"⏮"}},
        {"media case name is no raw value", media("playPause"), "媒体键", {"媒体"}},
        {"media absent", media(std::nullopt), "媒体键", {"媒体"}},
        {"spotlight", systemAction("spotlight"), "聚焦搜索", {"⌘", "Space"}},
        {"mission control", systemAction("missionControl"), "调度中心", {"⌃", "↑"}},
        {"show desktop", systemAction("showDesktop"), "显示桌面", {"F11"}},
        {"app switch", systemAction("appSwitch"), "切上一应用", {"⌘", "Tab"}},
        {"lock screen", systemAction("lockScreen"), "锁定屏幕", {"⌃", "⌘", "Q"}},
        {"screenshot", systemAction("screenshotArea"), "区域截图", {"⇧", "⌘", "4"}},
        {"sleep display", systemAction("sleepDisplay"), "关闭显示器", {"熄屏"}},
        {"system invalid", systemAction("reboot"), "系统动作", {"系统"}},
        {"system absent", systemAction(std::nullopt), "系统动作", {"系统"}},
        {"mouse", MappedAction{.kind = ActionKind::toggleMouseMode}, "切换飞鼠模式", {"飞鼠"}},
        {"text", withPayload(ActionKind::text, "hello"), "hello", {"文本"}},
        {"text every prefix removed", withPayload(ActionKind::text, "文本: x"), "x", {"文本"}},
        {"text empty", withPayload(ActionKind::text, " \n "), "输入文本（空）", {"文本"}},
        {"text long", withPayload(ActionKind::text, "abcdefghijklmnopq"), "abcdefghijklmnop…", {"文本"}},
        {"shell", withPayload(ActionKind::shell, "say hi"), "say hi", {"Shell"}},
        {"shell empty", withPayload(ActionKind::shell, std::nullopt), "Shell（空）", {"Shell"}},
        {"open app", withPayload(ActionKind::openApp, "/Applications/Calculator.app"), "打开: Calculator", {"App"}},
        {"open app unset", withPayload(ActionKind::openApp, ""), "打开应用（未选）", {"App"}},
        {"none", MappedAction::none(), "未绑定", {"无"}},
        {"none with stray fields",
            [] {
                // The combo's key code stays set, but once the kind is none the other fields no
                // longer show.
                MappedAction a = combo(36);
                a.kind = ActionKind::none;
                return a;
            }(),
            "未绑定", {"无"}},
    });
}

TEST(KeymapFormatter, DescribesLongPresses)
{
    // Absent and none both give the caller's fallback text. Everything else starts with 长按. System
    // actions put their keycaps, joined without spaces, before the title, and mission control adds
    // (F3). Play, next, previous and volume use the press title, while mute reads 静音. Undo, escape
    // and command return have their own wording; other combos show only their keycaps. Remaining
    // kinds, including fn tap and text, use their summary, so text keeps its 文本: prefix.
    struct Case {
        const char* name;
        std::optional<MappedAction> action;
        std::string text;
    } cases[] = {
        {"absent", std::nullopt, "无长按"},
        {"none", MappedAction::none(), "无长按"},
        {"spotlight", systemAction("spotlight"), "长按 ⌘Space 聚焦搜索"},
        {"mission control", systemAction("missionControl"), "长按 ⌃↑ 调度中心 (F3)"},
        {"show desktop", systemAction("showDesktop"), "长按 F11 显示桌面"},
        {"app switch", systemAction("appSwitch"), "长按 ⌘Tab 切上一应用"},
        {"lock screen", systemAction("lockScreen"), "长按 ⌃⌘Q 锁定屏幕"},
        {"screenshot", systemAction("screenshotArea"), "长按 ⇧⌘4 区域截图"},
        {"sleep display", systemAction("sleepDisplay"), "长按 关闭显示器"},
        {"system invalid", systemAction("reboot"), "长按 系统动作"},
        {"play pause", media("play_pause"), "长按 播放 / 暂停"},
        {"next", media("next"), "长按 下一曲"},
        {"previous", media("previous"), "长按 上一曲"},
        {"volume up falls to the general rule", media("volume_up"), "长按 音量加"},
        {"volume down", media("volume_down"), "长按 音量减"},
        {"mute uses the media label", media("mute"), "长按 静音"},
        {"media absent", media(std::nullopt), "长按 媒体键"},
        {"undo", combo(6, Strings{"command"}), "长按 ⌘Z 撤销"},
        {"escape", combo(53), "长按 ⎋ Esc 取消 · 飞鼠右键"},
        {"escape, modifiers absent", combo(53, std::nullopt), "长按 ⎋ Esc 取消 · 飞鼠右键"},
        {"command return", combo(36, Strings{"command", "command"}), "长按 ⌘↩ 强制发送 · 飞鼠左键"},
        {"plain return", combo(36), "长按 ↩"},
        {"command escape", combo(53, Strings{"command"}), "长按 ⌘⎋"},
        {"copy has no own wording", combo(8, Strings{"command"}), "长按 ⌘C"},
        {"undo without key code", combo(std::nullopt, Strings{"command"}), "长按 ⌘?"},
        {"mouse", MappedAction{.kind = ActionKind::toggleMouseMode}, "长按 切换飞鼠模式"},
        {"fn tap", withModifier(ActionKind::modifierTap, "fn"), "长按 单击 fn 地球键"},
        {"text keeps its prefix", withPayload(ActionKind::text, "hello"), "长按 文本: hello"},
    };
    for (const auto& c : cases) EXPECT_EQ(KeymapFormatter::friendlyLongPress(c.action, "无长按"), c.text) << c.name;
    // With an empty fallback, an absent long press yields an empty string, with no 长按 prefix.
    EXPECT_EQ(KeymapFormatter::friendlyLongPress(std::nullopt, ""), "");
}

TEST(KeymapFormatter, OnALinuxDesktopDesktopActionsShowThatDesktopsShortcut)
{
    constexpr auto linux = DesktopFlavour::linuxDesktop;
    // On a Linux desktop the titles stay the same, but the keycaps become that desktop's shortcut,
    // and long presses join them with +.
    struct Case {
        const char* raw;
        Strings keycaps;
        std::string longPress;
    } cases[] = {
        {"spotlight", {"Super"}, "长按 Super 聚焦搜索"},
        {"missionControl", {"Super", "W"}, "长按 Super+W 调度中心"},
        {"showDesktop", {"Super", "D"}, "长按 Super+D 显示桌面"},
        {"appSwitch", {"Alt", "Tab"}, "长按 Alt+Tab 切上一应用"},
        {"lockScreen", {"锁屏"}, "长按 锁定屏幕"},
        {"screenshotArea", {"Print"}, "长按 Print 区域截图"},
        {"sleepDisplay", {"熄屏"}, "长按 关闭显示器"},
    };
    for (const auto& c : cases) {
        MappedAction action = systemAction(c.raw);
        Press press = KeymapFormatter::friendlyPress(action, linux);
        EXPECT_EQ(press.title, KeymapFormatter::friendlyPress(action).title) << c.raw;
        EXPECT_EQ(press.keycaps, c.keycaps) << c.raw;
        EXPECT_EQ(KeymapFormatter::friendlyLongPress(action, "", linux), c.longPress) << c.raw;
        // The keycaps are the shortcut the action's Linux label names.
        std::string label = action.summary(linux);
        if (auto open = label.find(" ("); open != std::string::npos) {
            std::string joined;
            for (const auto& cap : c.keycaps) joined += (joined.empty() ? "" : "+") + cap;
            // For example, a label ending in (Super+W) yields Super+W. The substring skips the two
            // characters of ' (' and drops the final ')', and must match the keycaps joined with
            // +. Labels without ' (' are not checked.
            EXPECT_EQ(label.substr(open + 2, label.size() - open - 3), joined) << c.raw;
        }
    }
    // Other actions read the same on every desktop; summaries of desktop actions follow the flavour.
    EXPECT_EQ(KeymapFormatter::friendlyPress(combo(8, Strings{"command"}), linux).keycaps, (Strings{"⌘", "C"}));
    EXPECT_EQ(KeymapFormatter::friendlyLongPress(systemAction("reboot"), "", linux), "长按 系统动作");
    auto appSwitch = binding(systemAction("appSwitch"));
    // The badge joins the keycaps with a space, and the role uses the Linux summary with its
    // shortcut in parentheses.
    EXPECT_EQ(KeymapFormatter::shortBadge(&appSwitch, linux), "Alt Tab");
    EXPECT_EQ(KeymapFormatter::shortRole(&appSwitch, linux), "切换上一应用 (Alt+Tab)");
}

TEST(KeymapFormatter, GivesDefaultCategoriesByCode)
{
    // Category by code is an exact, case-sensitive match: voice is Voxley, a few hex codes are
    // media or system, and anything else, including lower-case hex and the empty string, is
    // navigation.
    struct Case {
        const char* code;
        KeymapCategory category;
    } cases[] = {
        {"voice", KeymapCategory::voxley},
        {"0x0041", KeymapCategory::navigation},
        {"0x0042", KeymapCategory::navigation},
        {"0x0045", KeymapCategory::navigation},
        {"0x00E9", KeymapCategory::media},
        {"0x00EA", KeymapCategory::media},
        {"0x00E2", KeymapCategory::media},
        {"0x0077", KeymapCategory::media},
        {"0x0078", KeymapCategory::media},
        {"0x019E", KeymapCategory::system},
        {"0x0189", KeymapCategory::system},
        {"0x0224", KeymapCategory::navigation},
        {"0x0223", KeymapCategory::navigation},
        {"0x0089", KeymapCategory::navigation},
        {"0x00e9", KeymapCategory::navigation},
        {"Voice", KeymapCategory::navigation},
        {"", KeymapCategory::navigation},
    };
    for (const auto& c : cases) EXPECT_EQ(KeymapFormatter::defaultCategory(c.code), c.category) << c.code;
}

TEST(KeymapFormatter, CategoryFollowsThePressAction)
{
    // The press action overrides the default for Voxley presses, for mouse mode (as system), for
    // any media action even with an unknown raw value, and for system actions. Every other press,
    // including a non-Voxley modifier tap, keeps the default passed in. Each binding carries a
    // spotlight long press, which shows that the long press is ignored.
    struct Case {
        const char* name;
        MappedAction press;
        KeymapCategory expected;
    } cases[] = {
        {"voxley tap", withModifier(ActionKind::modifierTap, "fn"), KeymapCategory::voxley},
        {"voxley option A", combo(0, Strings{"option"}), KeymapCategory::voxley},
        {"voxley chord", chord(Strings{"fn"}), KeymapCategory::voxley},
        {"mouse", MappedAction{.kind = ActionKind::toggleMouseMode}, KeymapCategory::system},
        {"media", media("volume_up"), KeymapCategory::media},
        {"invalid media still media", media("bogus"), KeymapCategory::media},
        {"system", systemAction("spotlight"), KeymapCategory::system},
        {"key combo keeps default", combo(36), KeymapCategory::navigation},
        {"none keeps default", MappedAction::none(), KeymapCategory::navigation},
        {"option tap keeps default", withModifier(ActionKind::modifierTap, "option"), KeymapCategory::navigation},
    };
    for (const auto& c : cases) {
        ButtonBinding b = binding(c.press, systemAction("spotlight"));
        EXPECT_EQ(KeymapFormatter::category(&b, KeymapCategory::navigation), c.expected) << c.name;
    }
    // The default is whatever the caller passes, and stands in for a missing binding.
    ButtonBinding plain = binding(combo(36));
    EXPECT_EQ(KeymapFormatter::category(&plain, KeymapCategory::media), KeymapCategory::media);
    EXPECT_EQ(KeymapFormatter::category(nullptr, KeymapCategory::system), KeymapCategory::system);
    // The long press does not count.
    ButtonBinding longMedia = binding(combo(36), media("mute"));
    EXPECT_EQ(KeymapFormatter::category(&longMedia, KeymapCategory::navigation), KeymapCategory::navigation);
}

TEST(KeymapFormatter, BadgeJoinsTheKeycaps)
{
    // Keycaps are joined by single spaces. A chord with no known modifier has no keycaps and gives
    // an empty badge, while a null binding gives a dash.
    struct Case {
        const char* name;
        MappedAction press;
        std::string badge;
    } cases[] = {
        {"command return", combo(36, Strings{"command"}), "⌘ ↩"},
        {"lock screen", systemAction("lockScreen"), "⌃ ⌘ Q"},
        {"fn double", withModifier(ActionKind::doubleModifier, "fn"), "fn ×2"},
        {"single keycap", media("mute"), "MUTE"},
        {"empty chord", chord(Strings{"hyper"}), ""},
        {"none", MappedAction::none(), "无"},
    };
    for (const auto& c : cases) {
        ButtonBinding b = binding(c.press);
        EXPECT_EQ(KeymapFormatter::shortBadge(&b), c.badge) << c.name;
    }
    EXPECT_EQ(KeymapFormatter::shortBadge(nullptr), "—");
}

TEST(KeymapFormatter, RoleNamesWhatThePressDoes)
{
    // Voxley presses get short role names. Other presses fall back to other text, such as fn
    // double reading its summary. None reads 无动作, and a null binding reads 未绑定.
    struct Case {
        const char* name;
        MappedAction press;
        std::string role;
    } cases[] = {
        {"fn tap", withModifier(ActionKind::modifierTap, "fn"), "听写"},
        {"fn hold", withModifier(ActionKind::modifierHold, "fn"), "按住说话"},
        {"fn shift chord", chord(Strings{"shift", "fn"}), "翻译"},
        {"option A", combo(0, Strings{"option", "option"}), "指哪说哪"},
        {"fn double uses its summary", withModifier(ActionKind::doubleModifier, "fn"), "双击 fn 地球键"},
        {"fn chord without shift uses its summary", chord(Strings{"fn"}), "fn"},
        {"tap without modifier uses its summary", withModifier(ActionKind::modifierTap, std::nullopt), "单击 fn"},
        {"return", combo(36), "↩"},
        {"media", media("volume_up"), "音量加"},
        {"mouse", MappedAction{.kind = ActionKind::toggleMouseMode}, "切换飞鼠模式"},
        {"none", MappedAction::none(), "无动作"},
    };
    for (const auto& c : cases) {
        ButtonBinding b = binding(c.press);
        EXPECT_EQ(KeymapFormatter::shortRole(&b), c.role) << c.name;
    }
    EXPECT_EQ(KeymapFormatter::shortRole(nullptr), "未绑定");
}

TEST(KeymapFormatter, GuideRecordsCompareFieldByField)
{
    // Changing only side, or only clearing the optional tagText, must make the records unequal, so
    // equality covers those fields too.
    KeymapCalloutInfo a{"voice", {"voice"}, "语音", "黑圆键", true, "voice", "Voxley 听写", {"fn"}, true, "无长按",
        KeymapCategory::voxley, KeymapCalloutInfo::Side::left, false};
    KeymapCalloutInfo b = a;
    EXPECT_EQ(a, b);
    b.side = KeymapCalloutInfo::Side::right;
    EXPECT_NE(a, b);
    b = a;
    b.tagText.reset();
    EXPECT_NE(a, b);

    // Dropping the last code from an otherwise identical copy makes the groups differ, so equality
    // compares the codes.
    KeymapEditGroup g{"dpad", "方向键", {"0x0042", "0x0043"}};
    KeymapEditGroup h = g;
    EXPECT_EQ(g, h);
    h.codes.pop_back();
    EXPECT_NE(g, h);
}
