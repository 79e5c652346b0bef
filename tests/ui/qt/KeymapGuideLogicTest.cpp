/*
 * Checks the pure functions behind the keymap guide. They cover building callout cards from an
 * AppConfig, the stage geometry that places the remote and the cards, and small helpers for
 * labels, the legend, segment titles and the quick editor. Each test starts from
 * AppConfig::defaultConfig, changes a field or a binding, and reads the resulting callout by id
 * from buildCallouts with macOS flavour. In these tests the optional loopback name affects only
 * the voice subtitle.
 */
#include "ui/qt/KeymapGuideLogic.h"

#include "support/ActionBuilders.h"

#include <gtest/gtest.h>

using namespace tovaro;
using namespace tovaro::test::actions;

namespace {

using Strings = std::vector<std::string>;

// Returns a pointer into config.bindings so a test can edit the binding in place; null when no
// binding has the code.
ButtonBinding* binding(AppConfig& config, const std::string& code)
{
    for (auto& each : config.bindings)
        if (each.code == code) return &each;
    return nullptr;
}

// Keys the callouts by id; the loopback defaults to none.
std::map<std::string, KeymapCalloutInfo> callouts(
    const AppConfig& config, std::optional<std::string> loopback = std::nullopt)
{
    return buildCallouts(config, loopback, DesktopFlavour::macOS);
}

} // namespace

// The list order is the guide's reading order; five cards sit on the left and the remaining six on
// the right.
TEST(KeymapGuide, ElevenCalloutsFiveLeftSixRightInTheGuidesOrder)
{
    auto list = buildCalloutList(AppConfig::defaultConfig(), std::nullopt, DesktopFlavour::macOS);
    Strings ids;
    int left = 0;
    for (const auto& info : list) {
        ids.push_back(info.id);
        left += info.side == KeymapCalloutInfo::Side::left ? 1 : 0;
    }
    EXPECT_EQ(ids,
        (Strings{"dpad", "back", "home", "youtube", "power", "ok", "volume", "voice", "mute", "netflix", "input"}));
    EXPECT_EQ(left, 5);
    auto byID = callouts(AppConfig::defaultConfig());
    EXPECT_EQ(byID.size(), 11u);
    EXPECT_TRUE(byID["dpad"].dashedLine);
    // The two volume codes 0x00E9 and 0x00EA appear as one label, 0x00E9/EA, and form one edit
    // group.
    EXPECT_EQ(byID["volume"].codeLabel, "0x00E9/EA");
    EXPECT_EQ(byID["voice"].codeLabel, "ATVV");
    EXPECT_EQ(editGroup(byID["volume"]), (KeymapEditGroup{"volume", "右侧边 · 音量", {"0x00E9", "0x00EA"}}));
}

TEST(KeymapGuide, TheDefaultRemoteReadsArrowsAndSystemVolume)
{
    auto c = callouts(AppConfig::defaultConfig());
    EXPECT_EQ(c["dpad"].title, "方向键连发");
    EXPECT_EQ(c["dpad"].keycaps, Strings{"↑↓←→"});
    EXPECT_EQ(c["dpad"].subtitle, "飞鼠模式 · 60fps 平滑光标");
    EXPECT_EQ(c["dpad"].category, KeymapCategory::navigation);
    // The default ring has no tag; air-mouse mode adds one below.
    EXPECT_FALSE(c["dpad"].tagText);
    EXPECT_EQ(c["volume"].title, "系统音量 ±");
    EXPECT_EQ(c["volume"].keycaps, Strings{"VOL ±"});
    EXPECT_EQ(c["volume"].subtitle, "按住连发 · 飞鼠滚轮");
    EXPECT_EQ(c["ok"].subtitle, "飞鼠模式 · 鼠标左键");
    EXPECT_EQ(c["back"].subtitle, "无长按");
    EXPECT_EQ(c["power"].subtitle, "长按 ⌃⌘Q 锁定屏幕");
    EXPECT_EQ(c["power"].category, KeymapCategory::media);
    EXPECT_FALSE(c["input"].tagText);
    EXPECT_EQ(c["input"].category, KeymapCategory::system);
    EXPECT_EQ(*c["voice"].tagText, "黑圆键");
    EXPECT_TRUE(c["voice"].tagSolidBlack);
    EXPECT_TRUE(c["voice"].badgeSolid);
    EXPECT_EQ(c["voice"].category, KeymapCategory::voxley);
}

// Turning mouse mode on changes the ring's title, tag, keycap and subtitle and moves it to the
// system category. The volume rocker becomes the scroll wheel, and the input card's tag reports
// the mode as on.
TEST(KeymapGuide, AirMouseModeTurnsTheRingIntoTheCursorAndTheRockerIntoTheWheel)
{
    AppConfig config = AppConfig::defaultConfig();
    config.mouseModeEnabled = true;
    auto c = callouts(config);
    EXPECT_EQ(c["dpad"].title, "飞鼠光标移动");
    EXPECT_EQ(*c["dpad"].tagText, "飞鼠中");
    EXPECT_EQ(c["dpad"].keycaps, Strings{"60fps"});
    EXPECT_EQ(c["dpad"].subtitle, "按信号源键切回方向键");
    EXPECT_EQ(c["dpad"].category, KeymapCategory::system);
    EXPECT_EQ(c["volume"].title, "滚轮上 / 下");
    EXPECT_EQ(c["volume"].keycaps, Strings{"SCROLL"});
    EXPECT_EQ(c["volume"].subtitle, "飞鼠滚轮已激活");
    EXPECT_EQ(*c["input"].tagText, "已开启");
}

// Remapping only 0x0044 switches the ring to its custom title. The subtitle still lists all four
// arrows in order, with the third showing ⌘Z for combo(6, command).
TEST(KeymapGuide, RemappingOneDirectionMakesACustomRingThatListsAllFour)
{
    AppConfig config = AppConfig::defaultConfig();
    binding(config, "0x0044")->press = combo(6, {"command"});
    auto c = callouts(config);
    EXPECT_EQ(c["dpad"].title, "自定义方向键");
    EXPECT_EQ(c["dpad"].keycaps, Strings{"自定义"});
    EXPECT_EQ(c["dpad"].subtitle, "↑↑ ↓↓ ←⌘Z →→");

    // A missing binding reads "无"; custom volume keys name their actions.
    config.bindings.erase(config.bindings.begin() + 1);
    binding(config, "0x00EA")->press = media("mute");
    c = callouts(config);
    EXPECT_EQ(c["dpad"].subtitle, "↑无 ↓↓ ←⌘Z →→");
    EXPECT_EQ(c["volume"].title, "+音量加 / −静音");
    EXPECT_EQ(c["volume"].keycaps, Strings{"自定义"});
}

// Each case sets the bridge, automatic switching, loopback name and voice long press. The subtitle
// picks a real long press first, then the bridge with the loopback or the remote-mic fallback,
// then the plain voice-key text. A long press of MappedAction::none() counts as no long press.
TEST(KeymapGuide, TheVoiceSubtitleFollowsTheMicrophoneBridgeOrItsLongPress)
{
    struct Case {
        const char* name;
        bool bridge;
        bool autoSwitch;
        std::optional<std::string> loopback;
        std::optional<MappedAction> longPress;
        std::string subtitle;
    } cases[] = {
        {"bridge off", false, true, std::nullopt, std::nullopt, "ATVV 语音键"},
        {"bridge on, no loopback, manual", true, false, std::nullopt, std::nullopt,
            "联动 Vendrel Remote Mic · 手动切麦"},
        {"bridge on, BlackHole, automatic", true, true, "BlackHole 2ch", std::nullopt, "联动 BlackHole 2ch · 自动切麦"},
        {"an empty long press counts as none", false, true, std::nullopt, MappedAction::none(), "ATVV 语音键"},
        {"a real long press", true, true, std::nullopt, systemAction("spotlight"), "长按 ⌘Space 聚焦搜索"},
    };
    for (const auto& c : cases) {
        AppConfig config = AppConfig::defaultConfig();
        config.micBridgeEnabled = c.bridge;
        config.autoSwitchDefaultInput = c.autoSwitch;
        binding(config, "voice")->longPress = c.longPress;
        EXPECT_EQ(callouts(config, c.loopback)["voice"].subtitle, c.subtitle) << c.name;
    }
    // Erasing the first default binding removes the voice binding, so the title reads as unbound
    // and the badge is no longer solid.
    AppConfig noVoice = AppConfig::defaultConfig();
    noVoice.bindings.erase(noVoice.bindings.begin());
    noVoice.micBridgeEnabled = false;
    auto voice = callouts(noVoice)["voice"];
    EXPECT_EQ(voice.subtitle, "ATVV 语音键");
    EXPECT_EQ(voice.title, "未绑定");
    EXPECT_FALSE(voice.badgeSolid);
}

// A card is active when the reported code is one of its codes or the hovered id is its own.
// Pressed looks only at the reported code, so hover alone never counts as pressed.
TEST(KeymapGuide, CardsLightWhileTheRemoteReportsTheirButtonOrUnderThePointer)
{
    auto c = callouts(AppConfig::defaultConfig());
    EXPECT_TRUE(isCardActive(c["volume"], std::string("0x00EA"), std::string("dpad")));
    EXPECT_TRUE(isCalloutPressed(c["volume"], std::string("0x00EA")));
    EXPECT_FALSE(isCardActive(c["dpad"], std::string("0x00EA"), std::nullopt));
    EXPECT_TRUE(isCardActive(c["dpad"], std::nullopt, std::string("dpad")));
    EXPECT_FALSE(isCalloutPressed(c["dpad"], std::nullopt));
}

// Stage heights of 300, 400 and 900 give remote heights of 350, 388 and 504. Scale is remoteHeight
// / 856 and width is 248 · scale, so 504 gives a scale of about 0.589 and a width of about 146.
TEST(KeymapGuide, TheRemoteScalesBetween350And504PointsHigh)
{
    struct Case {
        double height;
        double remoteHeight;
    } cases[] = {{300, 350}, {400, 388}, {900, 504}};
    for (const auto& c : cases) {
        auto g = KeymapStageGeometry::compute(1000, c.height);
        EXPECT_DOUBLE_EQ(g.remoteHeight, c.remoteHeight) << c.height;
        EXPECT_DOUBLE_EQ(g.scale, c.remoteHeight / 856) << c.height;
        EXPECT_DOUBLE_EQ(g.remoteWidth, 248 * g.scale) << c.height;
    }
    auto small = KeymapStageGeometry::compute(1000, 300);
    EXPECT_DOUBLE_EQ(small.remoteTop, 4); // (300 − 350) / 2 is negative: kept 4 from the top
    auto tall = KeymapStageGeometry::compute(1000, 900);
    EXPECT_DOUBLE_EQ(tall.remoteTop, (900 - 504) / 2.0);
    // Cards 210…334 wide and 52…64 high; left ones flush left, right ones flush right.
    EXPECT_DOUBLE_EQ(KeymapStageGeometry::compute(700, 500).cardWidth, 210);
    EXPECT_DOUBLE_EQ(KeymapStageGeometry::compute(1600, 900).cardWidth, 334);
    EXPECT_DOUBLE_EQ(small.cardHeight, 52);
    // Card height follows the stage height between these bounds: 52 at height 300 and 64 at height
    // 900.
    EXPECT_DOUBLE_EQ(tall.cardHeight, 64);
    auto list = buildCalloutList(AppConfig::defaultConfig(), std::nullopt, DesktopFlavour::macOS);
    for (const auto& info : list) {
        QRectF card = tall.cardRect(info);
        if (info.side == KeymapCalloutInfo::Side::left)
            EXPECT_DOUBLE_EQ(card.left(), 0) << info.id;
        else
            EXPECT_DOUBLE_EQ(card.right(), 1000) << info.id;
    }
    auto byID = callouts(AppConfig::defaultConfig());
    // The volume card is centred 172 remote units below the remote's top, scaled; the back card
    // aligns with remote point (0, 310).
    EXPECT_DOUBLE_EQ(tall.cardRect(byID["volume"]).center().y(), tall.remoteTop + 172 * tall.scale);
    EXPECT_DOUBLE_EQ(tall.cardRect(byID["back"]).center().y(), tall.map(0, 310).y());
    // The OK card sits above the volume card, never off the top.
    EXPECT_LE(tall.cardRect(byID["ok"]).bottom(), tall.cardRect(byID["volume"]).top());
    // Even on the 300-high stage the OK card starts at least 2 from the top.
    EXPECT_GE(small.cardRect(byID["ok"]).top(), 2);
    // The side card: at least 44 × 80, left edge 132·s + max(24·s, 10) right of the centre.
    EXPECT_DOUBLE_EQ(small.sideCard.width(), 44);
    EXPECT_DOUBLE_EQ(small.sideCard.height(), 80);
    // 500 is the centre of the 1000-wide stage. With s ≈ 0.589, 24·s ≈ 14.1 exceeds 10, so the
    // left edge is 500 + 156·s ≈ 591.8.
    EXPECT_DOUBLE_EQ(tall.sideCard.left(), 500 + 132 * tall.scale + 24 * tall.scale);
}

TEST(KeymapGuide, ModelLabelLegendAndQuickEditorChoices)
{
    RemoteDeviceInfo device;
    // A default RemoteDeviceInfo shows version 0x011B; setting versionNumber replaces it in the
    // label.
    EXPECT_EQ(modelLabel(device), "G9N9N · 0x011B");
    device.versionNumber = 0x0110;
    EXPECT_EQ(modelLabel(device), "G9N9N · 0x0110");

    auto legend = legendKeys(AppConfig::defaultConfig(), DesktopFlavour::macOS);
    ASSERT_EQ(legend.size(), 3u);
    EXPECT_EQ(legend[0].title, "黑键");
    EXPECT_EQ(legend[0].keycaps, Strings{"fn"});
    EXPECT_EQ(legend[0].role, "听写");
    EXPECT_EQ(legend[1].title, "返回");
    EXPECT_EQ(legend[2].keycaps, Strings{"Space"});

    EXPECT_EQ(segmentTitle("0x0042"), "上 ↑");
    EXPECT_EQ(segmentTitle("0x0045"), "右 →");
    EXPECT_EQ(segmentTitle("0x00EA"), "音量 −");
    EXPECT_EQ(segmentTitle("0x0099"), "0x0099");
    // A group without codes falls back to voice; otherwise the first code is used.
    EXPECT_EQ(firstCode(KeymapEditGroup{"x", "x", {}}), "voice");
    EXPECT_EQ(firstCode(KeymapEditGroup{"dpad", "方向环", {"0x0042", "0x0043"}}), "0x0042");
    EXPECT_EQ(longPressSubtitle(700), "≥ 700 ms");
    EXPECT_EQ(guideRecorderTarget("0x0042", true), "guide-0x0042-long");
    EXPECT_EQ(guideRecorderTarget("voice", false), "guide-voice-press");

    AppConfig config = AppConfig::defaultConfig();
    // A known code returns its existing binding, label included.
    EXPECT_EQ(quickEditorBinding(config, "0x0224").label, "返回键 (Back)");
    ButtonBinding fresh = quickEditorBinding(config, "0x0099");
    // An unknown code yields a fresh binding that uses the code as its label too, the
    // programmable-button string, an empty press and no long press.
    EXPECT_EQ(fresh, (ButtonBinding{"0x0099", "0x0099", "button.programmable", MappedAction::none(), std::nullopt}));
}
