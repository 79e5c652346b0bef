/*
 * Opens a CustomActionEditorSheet for a given MappedAction, drives it with real mouse and key
 * events, and records what it passes to onSave and onCancel. Widgets are found by object name
 * after pending deferred deletions are flushed, so controls replaced by a change of kind are not
 * picked up. Choosing from a popup menu goes through the shared VeltaDropdownCoordinator. The test
 * clicks the menu's label, takes the panel the coordinator reports active, and clicks the row
 * whose entry id is the decimal number of the wanted enum value.
 */
#include "ui/qt/CustomActionEditorSheet.h"

#include "support/ActionBuilders.h"
#include "ui/kit/VeltaDropdownCoordinator.h"
#include "ui/kit/VeltaDropdownPanelView.h"
#include "ui/kit/VeltaMotion.h"
#include "ui/kit/VeltaPopupMenu.h"
#include "ui/kit/VeltaSwitch.h"
#include "ui/kit/VeltaTextField.h"
#include "ui/qt/PickerFieldLabel.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace tovaro;
using namespace tovaro::test::actions;

namespace {

class CustomActionEditorSheetTest : public ::testing::Test {
protected:
    void SetUp() override { VeltaMotion::setReduceMotion(true); }
    void TearDown() override
    {
        // The coordinator is shared, so a panel left open here would still be active when the next
        // test opens its sheet; it is dismissed before the sheet is destroyed.
        VeltaDropdownCoordinator::shared().dismiss();
        sheet.reset();
    }

    // Each call replaces any earlier sheet with a fresh one in the light palette and macOS
    // flavour. It then waits until the sheet is exposed so clicks land on a mapped window. The
    // chooser defaults to empty for tests that never press the application button.
    CustomActionEditorSheet& open(const MappedAction& initial, CustomActionEditorSheet::ApplicationChooser chooser = {})
    {
        sheet = std::make_unique<CustomActionEditorSheet>(
            VeltaPalette(false, false), "返回键 (Back) · 单击", initial, DesktopFlavour::macOS, std::move(chooser));
        sheet->onSave = [this](const MappedAction& action) { saved.push_back(action); };
        sheet->onCancel = [this] { ++cancelled; };
        sheet->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        return *sheet;
    }

    template <typename T = QWidget> T* find(const char* name)
    {
        // Flushes deleteLater first: after a kind change the old controls can remain as children
        // until then, and findChild would return them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        T* widget = sheet->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // Matches entries by id, which must equal QString::number of the enum value. If no row
    // matches, the test fails instead of silently clicking nothing.
    void choose(const char* menu, int value)
    {
        auto* popup = find<VeltaPopupMenu>(menu);
        ASSERT_NE(popup, nullptr);
        QTest::mouseClick(popup->label(), Qt::LeftButton);
        auto* panel = VeltaDropdownCoordinator::shared().activePanel();
        ASSERT_NE(panel, nullptr);
        const auto& entries = panel->state().entries();
        for (int i = 0; i < static_cast<int>(entries.size()); ++i)
            if (entries[static_cast<std::size_t>(i)].id == QString::number(value)) {
                // The row rect is in panel coordinates, so its centre is clicked directly on the
                // panel widget.
                QTest::mouseClick(panel, Qt::LeftButton, {}, panel->rowRect(i).center().toPoint());
                return;
            }
        FAIL() << "no entry " << value;
    }

    std::unique_ptr<CustomActionEditorSheet> sheet;
    std::vector<MappedAction> saved;
    int cancelled = 0;
};

} // namespace

// A key combination with modifiers opens as the text kind with an empty field and the text
// placeholder. Saving without typing yields a text action with an empty payload, not the original
// combination.
TEST_F(CustomActionEditorSheetTest, ARecordedCombinationOpensOnAnEmptyTextAndSavesAText)
{
    open(combo(21, {"shift", "command"}));
    EXPECT_EQ(sheet->size(), QSize(440, 238));
    EXPECT_EQ(static_cast<PickerFieldLabel*>(find<VeltaPopupMenu>("kindPicker")->label())->text(), "输入文本");
    auto* field = find<VeltaTextField>("payloadField");
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(field->lineEdit()->placeholderText(), "要输入的文本内容");
    QTest::mouseClick(find<QAbstractButton>("saveButton"), Qt::LeftButton);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0], withPayload(ActionKind::text, ""));
}

TEST_F(CustomActionEditorSheetTest, AMediaKeyShowsItsKeyAndRepeatAndSavesUnchanged)
{
    open(media("volume_down", true));
    EXPECT_EQ(static_cast<PickerFieldLabel*>(find<VeltaPopupMenu>("mediaPicker")->label())->text(), "音量减");
    EXPECT_TRUE(find<VeltaSwitch>("repeatSwitch")->isOn());
    QTest::mouseClick(find<QAbstractButton>("saveButton"), Qt::LeftButton);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0], media("volume_down", true));
}

// After switching to system, the media picker must be gone once deferred deletions run. The saved
// action then carries only the system action, with neither media key nor repeat flag.
TEST_F(CustomActionEditorSheetTest, SwitchingMediaToSystemDropsTheKeyAndTheRepeat)
{
    open(media("volume_down", true));
    choose("kindPicker", static_cast<int>(ActionKind::system));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(sheet->findChild<VeltaPopupMenu*>("mediaPicker"), nullptr);
    choose("systemPicker", static_cast<int>(SystemAction::lockScreen));
    QTest::mouseClick(find<QAbstractButton>("saveButton"), Qt::LeftButton);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0], systemAction("lockScreen"));
}

// The chooser first answers a desktop file name, then nothing. The nothing answer leaves the field
// as it was rather than clearing it, and asked counts both calls.
TEST_F(CustomActionEditorSheetTest, TheApplicationChooserFillsThePathAndACancelLeavesIt)
{
    std::vector<std::optional<std::string>> answers{"org.gnome.Terminal.desktop", std::nullopt};
    std::size_t asked = 0;
    open(withPayload(ActionKind::openApp, ""), [&]() -> std::optional<std::string> { return answers.at(asked++); });
    auto* choose = find<QAbstractButton>("chooseApplication");
    QTest::mouseClick(choose, Qt::LeftButton);
    EXPECT_EQ(find<VeltaTextField>("payloadField")->text(), "org.gnome.Terminal.desktop");
    QTest::mouseClick(choose, Qt::LeftButton);
    EXPECT_EQ(asked, 2u);
    EXPECT_EQ(find<VeltaTextField>("payloadField")->text(), "org.gnome.Terminal.desktop");
    QTest::mouseClick(find<QAbstractButton>("saveButton"), Qt::LeftButton);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0], withPayload(ActionKind::openApp, "org.gnome.Terminal.desktop"));
}

// Cancel, close and Escape each fire onCancel once without saving and leave the sheet usable. The
// later save still sends the modifier chosen before them.
TEST_F(CustomActionEditorSheetTest, CancelCloseAndEscapeOnlyCancel)
{
    open(withModifier(ActionKind::modifierTap, "rightOption"));
    choose("modifierPicker", static_cast<int>(ModifierName::command));
    QTest::mouseClick(find<QAbstractButton>("cancelButton"), Qt::LeftButton);
    QTest::mouseClick(find<QAbstractButton>("closeButton"), Qt::LeftButton);
    QTest::keyClick(sheet.get(), Qt::Key_Escape);
    EXPECT_EQ(cancelled, 3);
    EXPECT_TRUE(saved.empty());
    QTest::mouseClick(find<QAbstractButton>("saveButton"), Qt::LeftButton);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0], withModifier(ActionKind::modifierTap, "command"));
}
