/*
 * Drives the settings window view through a fixture that holds a view model and records every
 * saved configuration in savedConfigs and every service call in calls. The fixture also offers
 * show, settle, find and chooseInOpenMenu helpers, a time queue advanced by hand, and save panels
 * that can be answered in advance. Each test navigates the view model, shows the view, acts with
 * simulated keys and clicks on named widgets, and then checks the view's own state, the view model
 * and the saved configurations. Searches, filters and hover stay in the view's state, while
 * pickers, sliders, switches and segments write through to the view model and save.
 */
#include "ui/qt/SettingsWindowView.h"

#include "actions/ShortcutRecorder.h"
#include "core/Files.h"
#include "model/RemoteButtonCatalog.h"
#include "support/ActionBuilders.h"
#include "support/TempDir.h"
#include "ui/kit/VeltaIconButton.h"
#include "ui/kit/VeltaPopupMenu.h"
#include "ui/kit/VeltaPrimaryPillButton.h"
#include "ui/kit/VeltaSegmentedControl.h"
#include "ui/kit/VeltaSlider.h"
#include "ui/kit/VeltaTextField.h"
#include "ui/qt/CustomActionEditorSheet.h"
#include "ui/qt/KeymapGuideAsset.h"
#include "ui/qt/PickerFieldLabel.h"
#include "ui/qt/PopoverLabel.h"
#include "ui/qt/SettingsDiagnosticsPage.h"
#include "ui/qt/SettingsIconRail.h"
#include "ui/qt/SettingsMappingsPage.h"
#include "ui/qt/SettingsOverviewPage.h"
#include "ui/qt/SettingsPreferencesPage.h"
#include "ui/qt/VeltaActionPickerMenu.h"

#include "SettingsWindowFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>

#include <fstream>

using namespace tovaro;
using namespace tovaro::test::actions;
using Fixture = tovaro::test::SettingsWindowFixture;

namespace {

// Turns sections into their raw string values, so expectations read as plain string vectors and
// failures print readably.
std::vector<std::string> sections(const std::vector<RemoteSettingsSection>& list)
{
    std::vector<std::string> out;
    for (auto section : list) out.emplace_back(rawValue(section));
    return out;
}

// Finds the binding for a button code by linear search; a missing code throws, which turns a wrong
// code into a test failure instead of a dangling reference.
const ButtonBinding& bindingOf(const AppConfig& config, const std::string& code)
{
    for (const auto& binding : config.bindings)
        if (binding.code == code) return binding;
    throw std::runtime_error("no binding " + code);
}

} // namespace

class SettingsWindowViewTest : public Fixture { };

TEST_F(SettingsWindowViewTest, TheSettingsSearchKeepsOnlyTheMatchingSections)
{
    f.viewModel.navigate(RemoteBarPage::settings);
    show();
    auto* page = view->preferencesPage();
    auto* field = page->searchField();
    // Typing goes into the field's line edit, and with this query only the audio section stays
    // listed; the query is also kept in the view's state.
    QTest::keyClicks(field->lineEdit(), "BlackHole");
    EXPECT_EQ(sections(page->shownSections()), std::vector<std::string>{"audio"});
    EXPECT_EQ(view->state().settingsQuery, "BlackHole");

    // Clearing the field brings back all four sections in their display order.
    QTest::mouseClick(field->clearButton(), Qt::LeftButton);
    EXPECT_EQ(
        sections(page->shownSections()), (std::vector<std::string>{"audio", "controls", "permissions", "general"}));
    QTest::keyClicks(field->lineEdit(), "json");
    EXPECT_EQ(sections(page->shownSections()), std::vector<std::string>{"general"});
    // The search never changes the configuration or the section.
    EXPECT_TRUE(f.savedConfigs.empty());
    EXPECT_EQ(f.viewModel.settingsSection.get(), RemoteSettingsSection::audio);

    // Clicking a navigation row is what selects a section, after which the section's widget can be
    // found by its object name.
    QTest::mouseClick(page->navRow(RemoteSettingsSection::general), Qt::LeftButton);
    EXPECT_EQ(f.viewModel.settingsSection.get(), RemoteSettingsSection::general);
    EXPECT_NE(find<QWidget>("section-general"), nullptr);
}

TEST_F(SettingsWindowViewTest, SlashFocusesTheSearchOfTheMappingsAndSettingsPagesOnly)
{
    show();
    struct Case {
        RemoteBarPage page;
        bool mappingsFocused;
        bool settingsFocused;
    } cases[] = {{RemoteBarPage::diagnostics, false, false}, {RemoteBarPage::overview, false, false},
        {RemoteBarPage::settings, false, true}, {RemoteBarPage::mappings, true, false}};
    // Slash focuses the active page's search field only on mappings or settings; the cases end on
    // mappings, so the check below types into that focused field.
    for (const auto& c : cases) {
        f.viewModel.navigate(c.page);
        // settle lets the page switch finish before focus is set and the key is sent.
        settle();
        view->setFocus();
        // The view itself holds the focus, so the key goes to the view's handler and not to a
        // field.
        QTest::keyClick(view.get(), Qt::Key_Slash);
        EXPECT_EQ(view->mappingsPage()->searchField()->isFieldFocused(), c.mappingsFocused) << rawValue(c.page);
        EXPECT_EQ(view->preferencesPage()->searchField()->isFieldFocused(), c.settingsFocused) << rawValue(c.page);
    }
    // In the field, "/" is typed like any other character.
    QTest::keyClick(view->mappingsPage()->searchField()->lineEdit(), Qt::Key_Slash);
    EXPECT_EQ(view->state().mappingQuery, "/");
}

TEST_F(SettingsWindowViewTest, EscapeStopsARecordingFirstAndThenLeavesTheSettingsPage)
{
    // Visiting mappings before settings gives Escape a page to go back to.
    f.viewModel.navigate(RemoteBarPage::mappings);
    f.viewModel.navigate(RemoteBarPage::settings);
    show();
    view->recorder()->toggle("0x0224-press", [](const MappedAction&) {});
    // While a recording runs, the first Escape only clears the recorder's target and leaves the
    // page alone.
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_FALSE(view->recorder()->targetID());
    EXPECT_EQ(f.viewModel.activePage.get(), RemoteBarPage::settings);
    // The second Escape leaves settings for the page visited before it.
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(f.viewModel.activePage.get(), RemoteBarPage::mappings);
    // Elsewhere Escape does nothing.
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(f.viewModel.activePage.get(), RemoteBarPage::mappings);
}

TEST_F(SettingsWindowViewTest, ChangingThePageStopsTheRecorderAndShortcutsOpenPages)
{
    f.viewModel.navigate(RemoteBarPage::mappings);
    show();
    auto* row = view->mappingsPage()->row("0x0224");
    ASSERT_NE(row, nullptr);
    // Choosing the record entry in the press picker starts recording for the target code +
    // "-press", and the field shows the recording prompt.
    QTest::mouseClick(row->pressPicker()->field(), Qt::LeftButton);
    chooseInOpenMenu("rec");
    EXPECT_EQ(view->recorder()->targetID(), "0x0224-press");
    EXPECT_EQ(view->mappingsPage()->row("0x0224")->pressPicker()->field()->text(), "请按键 (Esc 取消)…");
    // The recorder is stopped, so the shortcut checks start without a recording.
    view->recorder()->stop();

    // Shortcuts need the window active with the focus inside it.
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    view->setFocus();
    // Ctrl+3, Ctrl+, and Ctrl+1 open diagnostics, settings and overview in turn.
    QTest::keyClick(view.get(), Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(f.viewModel.activePage.get(), RemoteBarPage::diagnostics);
    QTest::keyClick(view.get(), Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(f.viewModel.activePage.get(), RemoteBarPage::settings);
    QTest::keyClick(view.get(), Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(f.viewModel.activePage.get(), RemoteBarPage::overview);

    // A recording started for a long-press target ends when the rail changes the page.
    view->recorder()->toggle("0x0041-long", [](const MappedAction&) {});
    QTest::mouseClick(view->rail()->button("mappings"), Qt::LeftButton);
    EXPECT_EQ(f.viewModel.activePage.get(), RemoteBarPage::mappings);
    EXPECT_FALSE(view->recorder()->targetID());
}

TEST_F(SettingsWindowViewTest, TheMappingsQueryIsTrimmedAndFoldedAndTheCategoryFilterCounts)
{
    // One label and one long-press payload are given the text vol in different cases, so the query
    // has to match both fields.
    f.viewModel.config.modify([](AppConfig& config) {
        config.bindings[1].label = "Volume knob";
        config.bindings[3].longPress = withPayload(ActionKind::text, "say vol");
    });
    f.viewModel.navigate(RemoteBarPage::mappings);
    show();
    auto* page = view->mappingsPage();
    // Surrounding spaces are trimmed and case is folded, so "  VOL  " finds both edited bindings;
    // the count reads shown / total, out of 15 bindings.
    QTest::keyClicks(page->searchField()->lineEdit(), "  VOL  ");
    EXPECT_EQ(page->shownCodes(), (std::vector<std::string>{"0x0042", "0x0044"}));
    EXPECT_EQ(find<PopoverLabel>("mappingCount")->text(), "2 / 15 颗按键");

    // Ctrl+A then Delete empties the query, so the category filter is tested on its own.
    QTest::keyClick(page->searchField()->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(page->searchField()->lineEdit(), Qt::Key_Delete);
    auto* categories = page->categoryControl();
    // Option 3 of the category control is the media filter; its six codes appear in the asserted
    // order, which is not sorted.
    QTest::mouseClick(categories, Qt::LeftButton, {}, categories->optionRect(3).center().toPoint());
    EXPECT_EQ(view->state().mappingCategoryFilter, "media");
    EXPECT_EQ(
        page->shownCodes(), (std::vector<std::string>{"0x00E9", "0x00EA", "0x00E2", "0x0077", "0x0078", "0x019E"}));
    EXPECT_EQ(find<PopoverLabel>("mappingCount")->text(), "6 / 15 颗按键");
    EXPECT_FALSE(find<QWidget>("noMatch")->isVisible());

    // Query and category combine: adding zzz to the media filter leaves no row and shows the
    // noMatch placeholder, still without a save.
    QTest::keyClicks(page->searchField()->lineEdit(), "zzz");
    EXPECT_TRUE(page->shownCodes().empty());
    EXPECT_TRUE(find<QWidget>("noMatch")->isVisible());
    EXPECT_EQ(find<PopoverLabel>("mappingCount")->text(), "0 / 15 颗按键");
    EXPECT_TRUE(f.savedConfigs.empty());
}

TEST_F(SettingsWindowViewTest, TheEmptyActionRemovesALongPressAndIsStoredAsAPress)
{
    f.viewModel.navigate(RemoteBarPage::mappings);
    show();
    AppConfig before = f.viewModel.config.get();
    // 0x019E must start with a long press for its removal below to be observable.
    ASSERT_TRUE(bindingOf(before, "0x019E").longPress);
    auto* row = view->mappingsPage()->row("0x019E");
    QTest::mouseClick(row->longPressPicker()->field(), Qt::LeftButton);
    // Choosing none on the long-press half removes it (nullopt) in a single save and leaves the
    // press as it was.
    chooseInOpenMenu("none");
    ASSERT_EQ(f.savedConfigs.size(), 1u);
    EXPECT_EQ(bindingOf(f.savedConfigs[0], "0x019E").longPress, std::nullopt);
    EXPECT_EQ(bindingOf(f.savedConfigs[0], "0x019E").press, bindingOf(before, "0x019E").press);

    // The row is looked up again after the save instead of reusing the earlier pointer.
    row = view->mappingsPage()->row("0x019E");
    EXPECT_EQ(row->longPressPicker()->field()->style(), PickerFieldLabel::Style::empty);
    QTest::mouseClick(row->pressPicker()->field(), Qt::LeftButton);
    // On the press half, none is stored as MappedAction::none() rather than removed.
    chooseInOpenMenu("none");
    ASSERT_EQ(f.savedConfigs.size(), 2u);
    EXPECT_EQ(bindingOf(f.savedConfigs[1], "0x019E").press, MappedAction::none());
    // Nothing else changed.
    AppConfig expected = before;
    for (auto& binding : expected.bindings)
        if (binding.code == "0x019E")
            binding = ButtonBinding{binding.code, binding.label, binding.symbol, MappedAction::none(), std::nullopt};
    EXPECT_EQ(f.savedConfigs[1], expected);
}

TEST_F(SettingsWindowViewTest, TheCustomSheetWritesTheEditedHalfOnSaveAndNothingOnCancel)
{
    f.viewModel.navigate(RemoteBarPage::mappings);
    show();
    auto* row = view->mappingsPage()->row("0x0223");
    QTest::mouseClick(row->longPressPicker()->field(), Qt::LeftButton);
    // The custom entry opens the editor sheet for the long-press half, and its title names both
    // the button and the half.
    chooseInOpenMenu("custom");
    ASSERT_TRUE(view->editingSheet());
    EXPECT_TRUE(view->editingSheet()->isLongPress);
    auto* editor = view->customEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(find<PopoverLabel>("editorTitle", editor)->text(), "主页键 (Home) · 长按");
    // Cancel closes the sheet without a save; settle lets the close finish before the sheet is
    // checked.
    QTest::mouseClick(find("cancelButton", editor), Qt::LeftButton);
    settle();
    EXPECT_FALSE(view->editingSheet());
    EXPECT_TRUE(f.savedConfigs.empty());

    row = view->mappingsPage()->row("0x0223");
    QTest::mouseClick(row->longPressPicker()->field(), Qt::LeftButton);
    chooseInOpenMenu("custom");
    editor = view->customEditor();
    // On the second pass, kind shell with payload say hi is saved, and it lands in exactly one
    // saved config as the long press of 0x0223.
    editor->setKind(ActionKind::shell);
    QTest::keyClicks(find<VeltaTextField>("payloadField", editor)->lineEdit(), "say hi");
    QTest::mouseClick(find("saveButton", editor), Qt::LeftButton);
    settle();
    EXPECT_FALSE(view->editingSheet());
    ASSERT_EQ(f.savedConfigs.size(), 1u);
    EXPECT_EQ(bindingOf(f.savedConfigs[0], "0x0223").longPress, withPayload(ActionKind::shell, "say hi"));
}

TEST_F(SettingsWindowViewTest, TheGainSliderStoresItsValueRoundedToOneDecimal)
{
    f.viewModel.navigate(RemoteBarPage::settings, RemoteSettingsSection::audio);
    show();
    auto* slider = find<VeltaSlider>("gainSlider");
    ASSERT_NE(slider, nullptr);
    // The pixel nearest 1.26 on the slider's scale.
    double x = slider->positionOf(1.26);
    double value = slider->valueAt(std::round(x));
    ASSERT_NEAR(value, 1.26, 0.02);
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(static_cast<int>(std::round(x)), slider->height() / 2));
    ASSERT_EQ(f.savedConfigs.size(), 1u);
    // The stored gain is rounded to one decimal, so 1.26 becomes 1.3, and the hint shows that same
    // value.
    EXPECT_FLOAT_EQ(f.savedConfigs[0].micGain, 1.3f);
    EXPECT_EQ(find<PopoverLabel>("gainHint")->text(), "1.3×");
    // The same rounded value again saves nothing.
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(static_cast<int>(std::round(x)), slider->height() / 2));
    EXPECT_EQ(f.savedConfigs.size(), 1u);
}

TEST_F(SettingsWindowViewTest, SwitchesAndSegmentsToggleTheirConfigurationFields)
{
    f.viewModel.navigate(RemoteBarPage::settings, RemoteSettingsSection::controls);
    show();
    auto* mouse = find<QWidget>("mouseModeRow");
    // Each control saves once: the switch and the preset make two saves, and the nibble order
    // makes a third.
    QTest::mouseClick(find("switch", mouse), Qt::LeftButton);
    EXPECT_TRUE(f.viewModel.config->mouseModeEnabled);
    auto* presets = find<VeltaSegmentedControl>("longPressPresets");
    // Option 2 of the presets sets 700 ms.
    QTest::mouseClick(presets, Qt::LeftButton, {}, presets->optionRect(2).center().toPoint());
    EXPECT_EQ(f.viewModel.config->longPressMs, 700);
    EXPECT_EQ(find<PopoverLabel>("longPressHint")->text(), "700 ms");
    EXPECT_EQ(f.savedConfigs.size(), 2u);

    f.viewModel.settingsSection.set(RemoteSettingsSection::audio);
    settle();
    auto* nibble = find<VeltaSegmentedControl>("nibbleOrder");
    // Option 1 of the nibble order sets micHighNibbleFirst to false.
    QTest::mouseClick(nibble, Qt::LeftButton, {}, nibble->optionRect(1).center().toPoint());
    EXPECT_FALSE(f.viewModel.config->micHighNibbleFirst);
    EXPECT_EQ(f.savedConfigs.size(), 3u);
}

TEST_F(SettingsWindowViewTest, CopyingTheReportFillsTheClipboardAndMarksItFor1Point4Seconds)
{
    f.viewModel.navigate(RemoteBarPage::diagnostics);
    f.viewModel.appendLog(f.viewModel.makeLogEntry(SignalChannel::iohid, "0x0041", "R1: 07", "按下触发", "↩", false));
    show();
    // Seeding the clipboard makes sure the copy really overwrote it.
    QGuiApplication::clipboard()->setText("before");
    auto* copy = find<VeltaIconButton>("copyReport");
    QTest::mouseClick(copy, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), f.viewModel.diagnosticSummaryText());
    EXPECT_TRUE(view->state().copiedDiagRecently);
    EXPECT_EQ(copy->systemImage(), "checkmark");
    // The mark lasts 1.4 seconds: after 1.39 it is still shown, and after 1.41 in total the state
    // resets and the icon returns to doc.on.doc.
    queue.advance(1.39);
    EXPECT_EQ(copy->systemImage(), "checkmark");
    queue.advance(0.02);
    EXPECT_FALSE(view->state().copiedDiagRecently);
    EXPECT_EQ(copy->systemImage(), "doc.on.doc");
}

TEST_F(SettingsWindowViewTest, TheLogFiltersByChannelAndClearingEmptiesIt)
{
    f.viewModel.navigate(RemoteBarPage::diagnostics);
    f.viewModel.appendLog(f.viewModel.makeLogEntry(SignalChannel::iohid, "0x0041", "", "a", "", false));
    f.viewModel.appendLog(f.viewModel.makeLogEntry(SignalChannel::atvv, "voice", "", "b", "", false));
    show();
    auto* page = view->diagnosticsPage();
    // Two entries on different channels; option 3 of the channel control leaves only the entry
    // with code voice.
    EXPECT_EQ(page->logTable()->rows().size(), 2u);
    EXPECT_EQ(find<PopoverLabel>("rowCount")->text(), "2 条");
    auto* channels = page->channelControl();
    QTest::mouseClick(channels, Qt::LeftButton, {}, channels->optionRect(3).center().toPoint());
    ASSERT_EQ(page->logTable()->rows().size(), 1u);
    EXPECT_EQ(page->logTable()->rows()[0].code, "voice");
    auto* clear = find("clearLog");
    // Clearing empties the view model's log, and the clear button is then disabled.
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_TRUE(f.viewModel.logs->empty());
    EXPECT_FALSE(clear->isEnabled());
}

TEST_F(SettingsWindowViewTest, TheRailNavigatesSwitchesTheAppearanceAndLeavesTheSettings)
{
    f.viewModel.navigate(RemoteBarPage::diagnostics);
    show();
    auto* rail = view->rail();
    // Clicking settings while already on settings goes back to the page shown before, here
    // diagnostics.
    QTest::mouseClick(rail->button("settings"), Qt::LeftButton);
    EXPECT_EQ(f.viewModel.activePage.get(), RemoteBarPage::settings);
    QTest::mouseClick(rail->button("settings"), Qt::LeftButton);
    EXPECT_EQ(f.viewModel.activePage.get(), RemoteBarPage::diagnostics);

    EXPECT_FALSE(view->palette().dark);
    // The appearance button flips light to dark, and the palette only reflects it after settle.
    QTest::mouseClick(rail->button("appearance"), Qt::LeftButton);
    EXPECT_EQ(f.viewModel.appearanceMode.get(), VeltaAppearanceMode::dark);
    settle();
    EXPECT_TRUE(view->palette().dark);
    QTest::mouseClick(view->rail()->button("appearance"), Qt::LeftButton);
    EXPECT_EQ(f.viewModel.appearanceMode.get(), VeltaAppearanceMode::light);

    // Each click on restart must call onRestartMonitors exactly once.
    int restarts = 0;
    f.viewModel.onRestartMonitors = [&] { ++restarts; };
    QTest::mouseClick(view->rail()->button("restart"), Qt::LeftButton);
    EXPECT_EQ(restarts, 1);
}

TEST_F(SettingsWindowViewTest, TheWindowsOwnStateOutlivesAChangeOfAppearance)
{
    f.viewModel.navigate(RemoteBarPage::mappings);
    show();
    QTest::keyClicks(view->mappingsPage()->searchField()->lineEdit(), "home");
    // After a scheme change, the typed query, the field text and the filtered rows are all kept.
    view->setEnvironment(true, false);
    settle();
    EXPECT_TRUE(view->palette().dark);
    EXPECT_EQ(view->mappingsPage()->searchField()->text(), "home");
    EXPECT_EQ(view->mappingsPage()->shownCodes(), std::vector<std::string>{"0x0223"});
}

TEST_F(SettingsWindowViewTest, APermissionIssueShowsTheNoticeWhoseButtonOpensThePermissions)
{
    f.viewModel.navigate(RemoteBarPage::mappings);
    show();
    // The fixture starts without the permissions, so the notice is shown, and its button jumps to
    // the permissions section.
    EXPECT_TRUE(find<QWidget>("permissionNotice")->isVisible());
    EXPECT_EQ(find<PopoverLabel>("noticeText")->text(), "缺少辅助功能权限");
    QTest::mouseClick(find("noticeAction"), Qt::LeftButton);
    EXPECT_EQ(f.viewModel.activePage.get(), RemoteBarPage::settings);
    EXPECT_EQ(f.viewModel.settingsSection.get(), RemoteSettingsSection::permissions);

    // All three permission flags are set before the notice is expected to hide, with a navigation
    // and settle in between.
    f.viewModel.isAccessibilityTrusted.set(true);
    f.viewModel.isEventControlGranted.set(true);
    f.viewModel.isEventPostingEffective.set(true);
    f.viewModel.navigate(RemoteBarPage::mappings);
    settle();
    EXPECT_FALSE(find<QWidget>("permissionNotice")->isVisible());
}

TEST_F(SettingsWindowViewTest, TheOverviewsMoreMenuExportsTheKeymapPictureThroughTheSavePanel)
{
    test::TempDir dir;
    std::filesystem::create_directories(dir.path() / "resources");
    std::ofstream(dir.path() / "resources" / "keymap-guide.png") << "picture";
    KeymapGuideAsset::setFolders(dir.path() / "resources", dir.path() / "installed");
    // The save panel is answered in advance with the target path, so no dialog waits for input.
    panels.answerNextSave(dir.path() / "exported.png");
    int imports = 0;
    f.viewModel.onImportConfig = [&] { ++imports; };
    show();
    auto* more = view->overviewPage()->moreMenu();
    QTest::mouseClick(more->label(), Qt::LeftButton);
    auto* panel = VeltaDropdownCoordinator::shared().activePanel();
    ASSERT_NE(panel, nullptr);
    std::vector<QString> ids;
    for (const auto& entry : panel->state().entries()) ids.push_back(entry.id);
    // No SVG resource: no SVG entry.
    EXPECT_EQ(ids, (std::vector<QString>{"preview", "export-png", "sep-cfg", "import-json", "export-json"}));
    chooseInOpenMenu("export-png");
    // panels.shown records the save panel with its suggested file name, and the exported file
    // holds the resource's exact bytes.
    EXPECT_EQ(panels.shown(), std::vector<std::string>{"save:tovaro-keymap.png:png"});
    EXPECT_EQ(files::read(dir.path() / "exported.png"), "picture");
    QTest::mouseClick(more->label(), Qt::LeftButton);
    chooseInOpenMenu("import-json");
    EXPECT_EQ(imports, 1);
    // Resetting the folders keeps later tests from seeing this temporary directory.
    KeymapGuideAsset::setFolders({}, {});
}

TEST_F(SettingsWindowViewTest, TheMicrophonePillNeedsTheVoiceServiceAndAVirtualMicrophone)
{
    show();
    auto* pill = find<VeltaPrimaryPillButton>("micPill");
    // The pill stays disabled until the voice connection is ready and a virtual microphone name is
    // known.
    EXPECT_FALSE(pill->isEnabled());
    f.viewModel.atvvState.set(ATVVConnectionState::ready);
    f.viewModel.blackHoleDeviceName.set("Vendrel Remote Mic");
    EXPECT_TRUE(pill->isEnabled());
    EXPECT_EQ(pill->text(), "开启收音");
    // The click reaches the service as one toggleManualMic call, and the label then follows
    // isMicStreaming.
    QTest::mouseClick(pill, Qt::LeftButton);
    EXPECT_EQ(f.calls, std::vector<std::string>{"toggleManualMic"});
    f.viewModel.isMicStreaming.set(true);
    EXPECT_EQ(pill->text(), "停止收音");
    EXPECT_EQ(find<PopoverLabel>("pulseInput")->text(), "Vendrel Remote Mic");
}

TEST_F(SettingsWindowViewTest, AHoveredRailButtonShowsItsTitleBesideIt)
{
    show();
    auto* rail = view->rail();
    QAbstractButton* diagnostics = rail->button("diagnostics");
    // Hovering a rail button stores its id in the view state and shows its title beside the rail;
    // moving away clears both.
    QTest::mouseMove(diagnostics, diagnostics->rect().center());
    settle();
    EXPECT_EQ(view->state().hoveredRailID, "diagnostics");
    EXPECT_EQ(rail->hoverTitle(), "实时诊断");
    QTest::mouseMove(view.get(), QPoint(600, 400));
    settle();
    EXPECT_EQ(view->state().hoveredRailID, std::nullopt);
    EXPECT_TRUE(rail->hoverTitle().isEmpty());
    // The appearance button names what it switches to.
    EXPECT_EQ(rail->button("appearance")->toolTip(), "切换深色");
}
