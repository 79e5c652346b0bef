/*
 * Drives the keymap guide stage inside a settings window built by SettingsWindowFixture, using
 * real clicks, key presses and mouse moves. Clicking a callout card or a drawn remote button opens
 * a KeymapQuickEditorSheet for that callout's group. Edits made in that sheet go through the view
 * model and appear in the fixture's savedConfigs, one entry per save. The helpers show the window
 * on first use and call settle after clicks that open or close something. The stage's editingGroup
 * tells whether the quick editor is open.
 */
#include "ui/qt/KeymapGuideStageView.h"

#include "actions/ShortcutRecorder.h"
#include "support/ActionBuilders.h"
#include "ui/kit/VeltaSegmentedControl.h"
#include "ui/qt/CustomActionEditorSheet.h"
#include "ui/qt/KeymapQuickEditorSheet.h"
#include "ui/qt/PickerFieldLabel.h"
#include "ui/qt/PopoverLabel.h"
#include "ui/qt/SettingsOverviewPage.h"
#include "ui/qt/VeltaActionPickerMenu.h"

#include "SettingsWindowFixture.h"

using namespace tovaro;
using namespace tovaro::test::actions;
using Fixture = tovaro::test::SettingsWindowFixture;

namespace {

// Throws instead of returning null, so a missing code fails the test with the code in the message.
const ButtonBinding& bindingOf(const AppConfig& config, const std::string& code)
{
    for (const auto& binding : config.bindings)
        if (binding.code == code) return binding;
    throw std::runtime_error("no binding " + code);
}

} // namespace

class KeymapGuideStageViewTest : public Fixture {
protected:
    // Shows the window lazily on first use, then returns the stage from its overview page.
    KeymapGuideStageView& stage()
    {
        if (!view) show();
        return *view->overviewPage()->stage();
    }
    // Clicks the card's centre, then settles so the quick editor has finished opening before the
    // test looks for it.
    void clickCard(const std::string& id)
    {
        QTest::mouseClick(&stage(), Qt::LeftButton, {}, stage().cardRect(id).center().toPoint());
        settle();
    }
    KeymapQuickEditorSheet* editor() { return stage().quickEditor(); }
};

TEST_F(KeymapGuideStageViewTest, ClickingACardOrADrawnButtonOpensTheQuickEditorOfItsGroup)
{
    clickCard("dpad");
    ASSERT_TRUE(stage().editingGroup());
    EXPECT_EQ(stage().editingGroup()->codes, (std::vector<std::string>{"0x0042", "0x0043", "0x0044", "0x0045"}));
    ASSERT_NE(editor(), nullptr);
    auto* segments = editor()->findChild<VeltaSegmentedControl*>("codeSegments");
    ASSERT_NE(segments, nullptr);
    // A group with several codes opens with its first code selected.
    EXPECT_EQ(segments->selection(), "0x0042");
    QTest::mouseClick(find("closeButton", editor()), Qt::LeftButton);
    settle();
    EXPECT_FALSE(stage().editingGroup());

    // A single button has no segmented control; its drawn button opens it too.
    QTest::mouseClick(&stage(), Qt::LeftButton, {}, stage().buttonPoint("back").toPoint());
    settle();
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->selectedCode(), "0x0224");
    EXPECT_EQ(editor()->findChild<VeltaSegmentedControl*>("codeSegments"), nullptr);
    // Without segments, the editor selects the single button's code and shows that binding's
    // label.
    EXPECT_EQ(find<PopoverLabel>("bindingLabel", editor())->text(), "返回键 (Back)");
    QTest::mouseClick(find("doneButton", editor()), Qt::LeftButton);
    settle();
    EXPECT_FALSE(stage().editingGroup());

    // The OK key inside the ring is its own callout.
    EXPECT_EQ(stage().calloutAt(stage().buttonPoint("ok")), "ok");
    EXPECT_EQ(stage().calloutAt(stage().buttonPoint("dpad")), "dpad");
    EXPECT_EQ(stage().calloutAt(stage().buttonPoint("volume")), "volume");
    // A point near the bottom-left corner hits no callout.
    EXPECT_EQ(stage().calloutAt(QPointF(2, stage().height() - 2)), std::nullopt);
}

TEST_F(KeymapGuideStageViewTest, TheRowsEditOnlyTheSelectedDirection)
{
    clickCard("dpad");
    auto* segments = editor()->findChild<VeltaSegmentedControl*>("codeSegments");
    // Option index 2 selects the group's third code, 0x0044.
    QTest::mouseClick(segments, Qt::LeftButton, {}, segments->optionRect(2).center().toPoint());
    EXPECT_EQ(editor()->selectedCode(), "0x0044");
    AppConfig before = f.viewModel.config.get();
    QTest::mouseClick(find<VeltaActionPickerMenu>("pressPicker", editor())->field(), Qt::LeftButton);
    // ⌥A: a preset near the top of the menu, so its row is in view.
    chooseInOpenMenu("opt-a");
    ASSERT_EQ(f.savedConfigs.size(), 1u);
    // The expected config differs from the previous one only in that binding's press, which shows
    // the save left the other directions alone.
    AppConfig expected = before;
    for (auto& binding : expected.bindings)
        if (binding.code == "0x0044") binding.press = combo(0, {"option"});
    EXPECT_EQ(f.savedConfigs[0], expected);
    // The guide follows at once.
    EXPECT_EQ(
        buildCallouts(f.viewModel.config.get(), std::nullopt, DesktopFlavour::macOS)["dpad"].title, "自定义方向键");
}

// Choosing none in the long-press row saves the binding with no long press at all (nullopt) and
// disables its test button. The press row's test still runs the press action.
TEST_F(KeymapGuideStageViewTest, TheEmptyActionInTheLongPressRowRemovesTheLongPress)
{
    clickCard("power");
    QTest::mouseClick(find<VeltaActionPickerMenu>("longPressPicker", editor())->field(), Qt::LeftButton);
    chooseInOpenMenu("none");
    ASSERT_EQ(f.savedConfigs.size(), 1u);
    EXPECT_EQ(bindingOf(f.savedConfigs[0], "0x019E").longPress, std::nullopt);
    EXPECT_FALSE(find<QAbstractButton>("longPressTest", editor())->isEnabled());
    EXPECT_TRUE(find<QAbstractButton>("pressTest", editor())->isEnabled());
    std::vector<MappedAction> tested;
    f.viewModel.onTestAction = [&](const MappedAction& action) { tested.push_back(action); };
    QTest::mouseClick(find("pressTest", editor()), Qt::LeftButton);
    ASSERT_EQ(tested.size(), 1u);
    EXPECT_EQ(tested[0], media("play_pause"));
}

// The first Escape only stops the recording and the editor stays open; the second closes it.
// Nothing is saved either way.
TEST_F(KeymapGuideStageViewTest, EscapeStopsARecordingFirstAndThenClosesTheEditor)
{
    clickCard("home");
    QTest::mouseClick(find("pressRecord", editor()), Qt::LeftButton);
    ASSERT_TRUE(editor()->recorder()->targetID());
    EXPECT_EQ(*editor()->recorder()->targetID(), "guide-0x0223-press");
    EXPECT_EQ(
        find<VeltaActionPickerMenu>("pressPicker", editor())->field()->style(), PickerFieldLabel::Style::recording);
    QTest::keyClick(editor(), Qt::Key_Escape);
    EXPECT_FALSE(editor()->recorder()->targetID());
    ASSERT_NE(editor(), nullptr);
    QTest::keyClick(editor(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(stage().editingGroup());
    EXPECT_TRUE(f.savedConfigs.empty());
}

TEST_F(KeymapGuideStageViewTest, ARecordedShortcutBecomesThePressOfTheSelectedButton)
{
    clickCard("youtube");
    QTest::mouseClick(find("pressRecord", editor()), Qt::LeftButton);
    // The recorded Meta+V is saved as combo(9, command), and the recorder's target is cleared
    // afterwards.
    QTest::keyClick(editor(), Qt::Key_V, Qt::MetaModifier);
    ASSERT_EQ(f.savedConfigs.size(), 1u);
    EXPECT_EQ(bindingOf(f.savedConfigs[0], "0x0077").press, combo(9, {"command"}));
    EXPECT_FALSE(editor()->recorder()->targetID());
}

TEST_F(KeymapGuideStageViewTest, TheCustomEditorOfTheQuickEditorSavesIntoItsRow)
{
    clickCard("mute");
    QTest::mouseClick(find<VeltaActionPickerMenu>("longPressPicker", editor())->field(), Qt::LeftButton);
    // Choosing custom from the long-press row opens the custom editor for that row, titled with
    // the binding and the long-press role.
    chooseInOpenMenu("custom");
    ASSERT_TRUE(editor()->customTarget());
    auto* custom = editor()->customEditor();
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(find<PopoverLabel>("editorTitle", custom)->text(), "静音键 · 长按");
    custom->setKind(ActionKind::toggleMouseMode);
    QTest::mouseClick(find("saveButton", custom), Qt::LeftButton);
    settle();
    EXPECT_FALSE(editor()->customTarget());
    ASSERT_EQ(f.savedConfigs.size(), 1u);
    // A kind that needs no payload is saved as a MappedAction that holds only that kind.
    EXPECT_EQ(bindingOf(f.savedConfigs[0], "0x00E2").longPress, MappedAction{.kind = ActionKind::toggleMouseMode});
    // The quick editor stays open under it.
    EXPECT_TRUE(stage().editingGroup());
}

// Jumping sets the active page to mappings, hands the callout's code to the view's scroll target,
// and closes the quick editor.
TEST_F(KeymapGuideStageViewTest, JumpingToTheListOpensTheMappingsPageAtThatRow)
{
    clickCard("netflix");
    QTest::mouseClick(find("jumpToList", editor()), Qt::LeftButton);
    settle();
    EXPECT_EQ(f.viewModel.activePage.get(), RemoteBarPage::mappings);
    EXPECT_EQ(view->state().scrollTargetCode, "0x0078");
    EXPECT_FALSE(view->overviewPage()->stage()->editingGroup());
}

// Hover follows mouse moves: over the home card it names home, and near the top edge it clears.
// The reported code is set on the view model and checked with isCardActive rather than read back
// from the stage.
TEST_F(KeymapGuideStageViewTest, HoverAndTheReportedButtonLightTheCards)
{
    KeymapGuideStageView& guide = stage();
    QTest::mouseMove(&guide, guide.cardRect("home").center().toPoint());
    EXPECT_EQ(guide.hoveredID(), "home");
    QTest::mouseMove(&guide, QPoint(guide.width() / 2, 2));
    EXPECT_EQ(guide.hoveredID(), std::nullopt);
    f.viewModel.lastActiveCode.set("0x00EA");
    auto byID = buildCallouts(f.viewModel.config.get(), std::nullopt, DesktopFlavour::macOS);
    EXPECT_TRUE(isCardActive(byID["volume"], f.viewModel.lastActiveCode.get(), guide.hoveredID()));
}
