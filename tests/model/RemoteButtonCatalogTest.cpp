/*
 * Pins down RemoteButtonCatalog's fixed data and helpers: the remote's identity constants, the
 * table from report-1 button indexes to usage numbers, the fifteen default ButtonBinding rows, the
 * thirty-five action presets, the five batch profiles, and a parser that pulls a battery
 * percentage out of pmset text. expectedDefaults() holds the reference rows. defaultsWith()
 * derives each profile's expected rows from them by swapping press and long-press actions per
 * button code, so the profile tests state only what differs. Later tests check that every profile
 * call returns an independent list and that normalizeUsageCode folds alternative usages onto the
 * codes the bindings use.
 */
#include "model/RemoteButtonCatalog.h"

#include "support/ActionBuilders.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace tovaro;
using namespace tovaro::test::actions;

namespace {

using Strings = std::vector<std::string>;

// The mouse-mode action that RemoteButtonCatalog::mouse() must equal; several default, preset and
// profile rows bind it.
const MappedAction mouseAction{.kind = ActionKind::toggleMouseMode};

// The fifteen default rows as they must read.
const std::vector<ButtonBinding>& expectedDefaults()
{
    // Built once on first use and shared by every test. Each row holds code, label, symbol, the
    // press action and an optional long press; only the last row, the power button, sets a long
    // press.
    static const std::vector<ButtonBinding> rows{
        {"voice", "语音键 (Assistant)", "mic.fill", withModifier(ActionKind::modifierTap, "fn")},
        {"0x0042", "上方向键", "chevron.up.circle", combo(126, {}, true)},
        {"0x0043", "下方向键", "chevron.down.circle", combo(125, {}, true)},
        {"0x0044", "左方向键", "chevron.left.circle", combo(123, {}, true)},
        {"0x0045", "右方向键", "chevron.right.circle", combo(124, {}, true)},
        {"0x0041", "确认键 (OK)", "circle.inset.filled", combo(36)},
        {"0x0224", "返回键 (Back)", "arrow.uturn.backward.circle", combo(53)},
        {"0x0223", "主页键 (Home)", "house.circle", combo(49)},
        {"0x00E9", "音量加", "speaker.plus", media("volume_up", true)},
        {"0x00EA", "音量减", "speaker.minus", media("volume_down", true)},
        {"0x00E2", "静音键", "speaker.slash", media("mute")},
        {"0x0077", "YouTube 键", "play.rectangle", media("previous")},
        {"0x0078", "Netflix 键", "film", media("next")},
        {"0x0189", "信号源键 (Input)", "rectangle.on.rectangle", mouseAction},
        {"0x019E", "电源键", "power.circle", media("play_pause"), systemAction("lockScreen")},
    };
    // Returned by const reference, so callers that want to edit the rows, as defaultsWith does,
    // take a copy first.
    return rows;
}

using Overrides = std::map<std::string, std::pair<MappedAction, std::optional<MappedAction>>>;

// Copies the reference rows and, for each code found in overrides, replaces both press and
// longPress. A nullopt second value therefore leaves that row with no long press, and rows whose
// code is not in the map keep their defaults. Map entries that match no row have no effect.
std::vector<ButtonBinding> defaultsWith(const Overrides& overrides)
{
    std::vector<ButtonBinding> rows = expectedDefaults();
    for (ButtonBinding& row : rows) {
        auto found = overrides.find(row.code);
        if (found == overrides.end()) continue;
        row.press = found->second.first;
        row.longPress = found->second.second;
    }
    return rows;
}

// Looks a profile up by id and throws when batchProfile returns null, so a misspelt id aborts the
// test with a message instead of being dereferenced.
const BatchProfile& profile(const std::string& id)
{
    const BatchProfile* found = RemoteButtonCatalog::batchProfile(id);
    if (!found) throw std::runtime_error("no profile " + id);
    return *found;
}

} // namespace

// The identity constants are compared as plain decimal values. voiceCode is the one button code in
// the defaults that is not a hex usage string.
TEST(RemoteButtonCatalog, RemoteIdentityAndMouseAction)
{
    EXPECT_EQ(RemoteButtonCatalog::chromecastVID, 6353);
    EXPECT_EQ(RemoteButtonCatalog::chromecastPID, 37968);
    EXPECT_EQ(RemoteButtonCatalog::mouse(), mouseAction);
    EXPECT_EQ(RemoteButtonCatalog::voiceCode, "voice");
}

// Indexes run from 1 to 17. count(0) confirms that index 0 has no usage, so a zero index finds
// nothing in the table.
TEST(RemoteButtonCatalog, Report1IndexesMapToUsages)
{
    const std::map<std::uint8_t, std::uint16_t> expected{
        {1, 0x019E},
        {2, 0x00CD},
        {3, 0x0042},
        {4, 0x0043},
        {5, 0x0044},
        {6, 0x0045},
        {7, 0x0041},
        {8, 0x00E2},
        {9, 0x0221},
        {10, 0x0223},
        {11, 0x0224},
        {12, 0x00E9},
        {13, 0x00EA},
        {14, 0x0077},
        {15, 0x0078},
        {16, 0x0079},
        {17, 0x0089},
    };
    EXPECT_EQ(RemoteButtonCatalog::report1IndexToUsage(), expected);
    EXPECT_EQ(RemoteButtonCatalog::report1IndexToUsage().count(0), 0u);
}

// The default list must match the reference row by row and in order. The summaries then show how
// each press reads in the default flavour; for example, the home row's combo(49) reads Space and
// the voice row's fn tap reads 单击 fn 地球键.
TEST(RemoteButtonCatalog, DefaultBindingsAreTheFifteenButtonsInOrder)
{
    auto bindings = RemoteButtonCatalog::defaultBindings();
    ASSERT_EQ(bindings.size(), 15u);
    for (size_t i = 0; i < bindings.size(); ++i) EXPECT_EQ(bindings[i], expectedDefaults()[i]) << i;
    // Read through the summaries as a user sees them.
    Strings summaries;
    for (const ButtonBinding& b : bindings) summaries.push_back(b.press.summary());
    EXPECT_EQ(summaries,
        (Strings{"单击 fn 地球键", "↑", "↓", "←", "→", "↩", "⎋", "Space", "音量加", "音量减", "静音", "上一曲",
            "下一曲", "切换飞鼠模式", "播放 / 暂停"}));
    // The power row is last, and its long press is the lock-screen system action, whose summary
    // carries the shortcut hint.
    EXPECT_EQ(bindings.back().longPress->summary(), "锁定屏幕 (⌃⌘Q)");
}

// Normalises every report-1 usage and collects the codes that no default binding uses. 0x0089 does
// not end up in the set because normalizeUsageCode turns it into 0x0189, which the input row
// binds.
TEST(RemoteButtonCatalog, EveryUsageOfReport1WithABindingNormalisesToItsCode)
{
    std::set<std::string> codes;
    for (const ButtonBinding& b : RemoteButtonCatalog::defaultBindings()) codes.insert(b.code);
    std::set<std::string> unbound;
    for (auto [index, usage] : RemoteButtonCatalog::report1IndexToUsage()) {
        std::string code = RemoteButtonCatalog::normalizeUsageCode(usage);
        if (!codes.count(code)) unbound.insert(code);
    }
    // 0x0089 is folded onto the input button; these three have no default binding.
    EXPECT_EQ(unbound, (std::set<std::string>{"0x00CD", "0x0221", "0x0079"}));
}

// normalizeUsageCode writes a usage as 0x followed by four upper-case hex digits, except for two
// folded usages: 0x0089 becomes 0x0189 and 0x0030 becomes 0x019E. Zero, 0xFFFF and usages outside
// the report-1 table are formatted the same way with no special case.
TEST(RemoteButtonCatalog, NormalizeUsageCode)
{
    const std::vector<std::pair<std::uint16_t, std::string>> cases{
        {0x0189, "0x0189"},
        {0x0089, "0x0189"},
        {0x0030, "0x019E"},
        {0x019E, "0x019E"},
        {0x00AB, "0x00AB"},
        {0x00E9, "0x00E9"},
        {0x0224, "0x0224"},
        {0x0000, "0x0000"},
        {0xFFFF, "0xFFFF"},
        {0x1234, "0x1234"},
    };
    for (const auto& [usage, code] : cases) EXPECT_EQ(RemoteButtonCatalog::normalizeUsageCode(usage), code) << usage;
}

// Each preset holds an id, a menu title and an action, listed in menu order. Titles are fixed text
// and need not equal the action's summary(): dbl-fn is titled 双击 fn, while its action's summary
// reads 双击 fn 地球键.
TEST(RemoteButtonCatalog, ThirtyFivePresetsInOrder)
{
    const std::vector<ActionPreset> expected{
        {"none", "无动作（禁用）", MappedAction::none()},
        {"fn-tap", "单击 fn（Voxley 听写）", withModifier(ActionKind::modifierTap, "fn")},
        {"fn-hold", "按住 fn（按住说话）", withModifier(ActionKind::modifierHold, "fn")},
        {"fn-lshift", "fn + 左⇧（Voxley 翻译）",
            MappedAction{.kind = ActionKind::modifierChord, .modifiers = Strings{"fn", "shift"}}},
        {"opt-a", "⌥A（Voxley 指哪说哪）", combo(0, {"option"})},
        {"ropt-tap", "单击 右 ⌥ Option", withModifier(ActionKind::modifierTap, "rightOption")},
        {"ropt-hold", "按住 右 ⌥ Option", withModifier(ActionKind::modifierHold, "rightOption")},
        {"dbl-opt", "双击 ⌥ Option", withModifier(ActionKind::doubleModifier, "option")},
        {"dbl-cmd", "双击 ⌘ Command", withModifier(ActionKind::doubleModifier, "command")},
        {"dbl-fn", "双击 fn", withModifier(ActionKind::doubleModifier, "fn")},
        {"up", "上方向键 ↑", combo(126, {}, true)},
        {"down", "下方向键 ↓", combo(125, {}, true)},
        {"left", "左方向键 ←", combo(123, {}, true)},
        {"right", "右方向键 →", combo(124, {}, true)},
        {"return", "回车 Return ↩", combo(36)},
        {"cmd-return", "发送 ⌘Return", combo(36, {"command"})},
        {"esc", "退出 Escape ⎋", combo(53)},
        {"space", "空格 Space", combo(49)},
        {"copy", "复制 ⌘C", combo(8, {"command"})},
        {"paste", "粘贴 ⌘V", combo(9, {"command"})},
        {"undo", "撤销 ⌘Z", combo(6, {"command"})},
        {"vol-up", "音量加", media("volume_up", true)},
        {"vol-down", "音量减", media("volume_down", true)},
        {"mute", "静音", media("mute")},
        {"play", "播放 / 暂停", media("play_pause")},
        {"prev", "上一曲", media("previous")},
        {"next", "下一曲", media("next")},
        {"mouse-mode", "切换方向键飞鼠模式", mouseAction},
        {"app-switch", "切换上一应用 (⌘Tab)", systemAction("appSwitch")},
        {"spotlight", "聚焦搜索 (⌘Space)", systemAction("spotlight")},
        {"mission", "调度中心 · F3 (⌃↑)", systemAction("missionControl")},
        {"desktop", "显示桌面 (F11)", systemAction("showDesktop")},
        {"shot", "区域截图 (⇧⌘4)", systemAction("screenshotArea")},
        {"lock", "锁定屏幕 (⌃⌘Q)", systemAction("lockScreen")},
        {"sleep-display", "关闭显示器", systemAction("sleepDisplay")},
    };
    const auto& presets = RemoteButtonCatalog::presets();
    ASSERT_EQ(presets.size(), expected.size());
    for (size_t i = 0; i < presets.size(); ++i) EXPECT_EQ(presets[i], expected[i]) << expected[i].id;
}

// Every profile must carry an id, a title, a subtitle and a non-null makeBindings callback. An
// unknown id makes batchProfile return null rather than throw.
TEST(RemoteButtonCatalog, FiveBatchProfilesWithTitlesAndSubtitles)
{
    const std::vector<std::array<std::string, 3>> expected{
        {"default", "默认 · 日常通用", "语音=单击 fn · 方向/回车/Esc/空格 · 音量媒体 · 信号源切飞鼠"},
        {"voxley-toggle", "Voxley 听写办公（单击切换）",
            "语音=单击 fn · OK=回车(长按⌘↩发送) · 返回=Esc取消 · YT=撤销 · NF=粘贴"},
        {"voxley-ptt", "Voxley 按住说话 (PTT)", "语音=按住 fn 松手停 · OK=⌘↩发送 · 返回=Esc取消 · YT=撤销 · NF=粘贴"},
        {"media-present", "影音 / 演示遥控", "OK=空格播放暂停 · 左右=切页/快进 · 主页=调度中心 · 电源=熄屏"},
        {"clear-all", "全部清空（均设为无动作）", "保留全部 15 颗按键行，清空单击与长按动作"},
    };
    const auto& profiles = RemoteButtonCatalog::batchProfiles();
    ASSERT_EQ(profiles.size(), expected.size());
    for (size_t i = 0; i < profiles.size(); ++i) {
        EXPECT_EQ(profiles[i].id, expected[i][0]);
        EXPECT_EQ(profiles[i].title, expected[i][1]);
        EXPECT_EQ(profiles[i].subtitle, expected[i][2]);
        ASSERT_NE(profiles[i].makeBindings, nullptr);
    }
    EXPECT_EQ(RemoteButtonCatalog::batchProfile("nope"), nullptr);
}

TEST(RemoteButtonCatalog, ProfileBindings)
{
    // Expected rows come from defaultsWith, so each profile lists only the buttons it changes.
    // Every listed override replaces the long press as well, so a nullopt entry asserts that the
    // button has no long press. media-present sets the power row's long press to sleepDisplay
    // instead of lockScreen.
    const std::map<std::string, std::vector<ButtonBinding>> expected{
        {"default", expectedDefaults()},
        {"voxley-toggle",
            defaultsWith({
                {"voice", {withModifier(ActionKind::modifierTap, "fn"), std::nullopt}},
                {"0x0041", {combo(36), combo(36, {"command"})}},
                {"0x0224", {combo(53), std::nullopt}},
                {"0x0223", {combo(8, {"command"}), std::nullopt}},
                {"0x0077", {combo(6, {"command"}), std::nullopt}},
                {"0x0078", {combo(9, {"command"}), std::nullopt}},
                {"0x0189", {systemAction("appSwitch"), mouseAction}},
            })},
        {"voxley-ptt",
            defaultsWith({
                {"voice", {withModifier(ActionKind::modifierHold, "fn"), std::nullopt}},
                {"0x0041", {combo(36, {"command"}), combo(36)}},
                {"0x0224", {combo(53), std::nullopt}},
                {"0x0223", {combo(8, {"command"}), std::nullopt}},
                {"0x0077", {combo(6, {"command"}), std::nullopt}},
                {"0x0078", {combo(9, {"command"}), std::nullopt}},
            })},
        {"media-present",
            defaultsWith({
                {"voice", {systemAction("spotlight"), std::nullopt}},
                {"0x0041", {combo(49), std::nullopt}},
                {"0x0224", {combo(53), std::nullopt}},
                {"0x0223", {systemAction("missionControl"), std::nullopt}},
                {"0x0077", {media("previous"), std::nullopt}},
                {"0x0078", {media("next"), std::nullopt}},
                {"0x0189", {mouseAction, std::nullopt}},
                {"0x019E", {media("play_pause"), systemAction("sleepDisplay")}},
            })},
    };
    for (const auto& [id, rows] : expected) {
        // The size is asserted first, so a missing or extra row fails before the loop indexes past
        // the shorter list.
        auto bindings = profile(id).makeBindings();
        ASSERT_EQ(bindings.size(), rows.size()) << id;
        for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(bindings[i], rows[i]) << id << " row " << i;
    }
    // The power button's long press survives in the Voxley profiles, which do not list it.
    EXPECT_EQ(profile("voxley-toggle").makeBindings().back().longPress, systemAction("lockScreen"));
    EXPECT_EQ(profile("voxley-ptt").makeBindings().back().longPress, systemAction("lockScreen"));
}

TEST(RemoteButtonCatalog, ClearAllKeepsEveryRowWithoutActions)
{
    // clear-all keeps each row's code, label and symbol from the defaults, sets press to none()
    // and removes every long press, including the power row's.
    auto bindings = profile("clear-all").makeBindings();
    ASSERT_EQ(bindings.size(), 15u);
    for (size_t i = 0; i < bindings.size(); ++i) {
        EXPECT_EQ(bindings[i].code, expectedDefaults()[i].code);
        EXPECT_EQ(bindings[i].label, expectedDefaults()[i].label);
        EXPECT_EQ(bindings[i].symbol, expectedDefaults()[i].symbol);
        EXPECT_EQ(bindings[i].press, MappedAction::none());
        EXPECT_FALSE(bindings[i].longPress);
    }
}

// Changing, relabelling or shortening one returned list must not affect the next call's result,
// for each profile and for defaultBindings().
TEST(RemoteButtonCatalog, EveryCallBuildsAnIndependentList)
{
    for (const BatchProfile& p : RemoteButtonCatalog::batchProfiles()) {
        auto first = p.makeBindings();
        auto changed = first;
        changed[0].press = mouseAction;
        changed[0].label = "changed";
        changed.pop_back();
        EXPECT_EQ(p.makeBindings(), first) << p.id;
    }
    auto defaults = RemoteButtonCatalog::defaultBindings();
    // Dropping the power row's long press on this copy must leave later default lists unchanged,
    // as the comparison below checks.
    defaults[14].longPress.reset();
    EXPECT_EQ(RemoteButtonCatalog::defaultBindings(), expectedDefaults());
}

TEST(RemoteButtonCatalog, ParsePmsetBatteryPercent)
{
    struct Case {
        const char* name;
        std::string text;
        std::string deviceName;
        std::optional<int> expected;
    };
    // Sample output with two battery lines. With an empty device name only the third line
    // qualifies, so 85 is expected rather than the internal battery's 100.
    const std::string accps = "Now drawing from 'AC Power'\n"
                              " -InternalBattery-0 (id=4653155)\t100%; charged; 0:00 remaining present: true\n"
                              " -Chromecast Voice Remote (id=7654321)\t85%; discharging; (no estimate) present: true\n";
    // A line is read when it contains the device name in any case; with an empty name, only lines
    // holding the remote's own brand word in any case are read. For each % sign, the digits
    // directly before it are gathered back to the first non-digit. No digits, four digits, or a
    // value above 100 skip that sign and the scan moves on, so '150% then 60%' gives 60 and '1234%
    // 77%' gives 77. If no read line yields a figure, the result is nullopt. Lines split at LF,
    // CR, CRLF, VT, FF, U+0085, U+2028 and U+2029.
    const std::vector<Case> cases{
        {"pmset output", accps, "", 85},
        {"device name, any case", " -g9n9n remote (id=1)\t64%; discharging", "G9N9N Remote", 64},
        {"chromecast, any case", "CHROMECAST 50%", "", 50},
        {"device name directly before 85%", "MyRemote 85%", "MyRemote", 85},
        {"empty device name matches nothing", "Internal 70%", "", std::nullopt},
        {"other lines are skipped", "Internal 70%\nRemote 30%", "Remote", 30},
        {"zero", "Chromecast 0%", "", 0},
        {"a hundred", "Chromecast 100%", "", 100},
        {"above a hundred is passed over", "Chromecast 101%", "", std::nullopt},
        {"the scan goes on after a large figure", "Chromecast 150% then 60%", "", 60},
        {"four digits give nothing from that sign", "Chromecast 1085%", "", std::nullopt},
        {"four digits then a good figure", "Chromecast 1234% 77%", "", 77},
        {"no digits before the sign", "Chromecast %% 5 %", "", std::nullopt},
        {"digits run back to a non-digit", "Chromecast x5%", "", 5},
        {"a sign as the first character", "%Chromecast", "", std::nullopt},
        {"next considered line", "Chromecast (no level)\nChromecast 33%", "", 33},
        {"nothing considered", "", "Remote", std::nullopt},
        {"blank lines dropped", "\n\n\r\nChromecast 12%\n\n", "", 12},
        {"carriage return splits", "Internal 99%\rChromecast 7%", "", 7},
        {"CR LF splits", "Internal 99%\r\nChromecast 8%", "", 8},
        {"vertical tab splits", "Internal 99%\vChromecast 41%", "", 41},
        {"form feed splits", "Internal 99%\fChromecast 42%", "", 42},
        {"next line U+0085 splits", "Internal 99%\u0085Chromecast 43%", "", 43},
        {"line separator splits", "Internal 99%\u2028Chromecast 44%", "", 44},
        {"paragraph separator splits", "Internal 99%\u2029Chromecast 45%", "", 45},
        {"Chinese device name", "遥控器 55%", "遥控器", 55},
    };
    // Each row passes its own device name. The row's name labels a failure, because the text alone
    // can be ambiguous between rows.
    for (const Case& c : cases)
        EXPECT_EQ(RemoteButtonCatalog::parsePmsetBatteryPercent(c.text, c.deviceName), c.expected) << c.name;
}
