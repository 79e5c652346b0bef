/*
 * Drives the Qt file panels and the application chooser without a person. Each test sets
 * onPanelShown, which receives the panel as a QDialog. The hook can read the panel, pick a file,
 * type a name or select a row, and then accept or reject it. The panel's return value is then
 * checked against what the hook did. The last test builds an ApplicationChooserDialog on its own
 * to see how filtering acts on the selection and on the choose button.
 */
#include "platform/qt/QtFilePanels.h"

#include "platform/ApplicationCatalog.h"
#include "platform/qt/ApplicationChooserDialog.h"
#include "support/TempDir.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

using namespace tovaro;

namespace {

// Two fixed entries in a known order, so rows in the chooser are predictable: row 0 is Editor, row
// 1 is Terminal.
class FixedCatalog final : public ApplicationCatalog {
public:
    std::vector<InstalledApplication> installedApplications() const override
    {
        return {{"org.example.Editor.desktop", "Editor", "accessories-text-editor", "/a/editor.desktop"},
            {"org.example.Terminal.desktop", "Terminal", "", "/a/terminal.desktop"}};
    }
};

} // namespace

TEST(QtFilePanels, TheOpenPanelReturnsTheChosenJSONFileOrNothingWhenCancelled)
{
    test::TempDir dir;
    // The file that is picked exists in the start folder, as a file chosen in an open panel would.
    std::ofstream(dir.path() / "mine.json") << "{}";
    QtFilePanels panels(nullptr);
    panels.startFolder = dir.path();
    QString filter;
    // Records the name filters the panel offers, selects the file and accepts, so the open call
    // returns that path.
    panels.onPanelShown = [&](QDialog& dialog) {
        auto& files = static_cast<QFileDialog&>(dialog);
        filter = files.nameFilters().join(";");
        files.selectFile(QString::fromStdString((dir.path() / "mine.json").string()));
        static_cast<QDialog&>(files).accept();
    };
    EXPECT_EQ(panels.chooseJSONFileToOpen(), dir.path() / "mine.json");
    EXPECT_EQ(filter, "JSON (*.json)");

    // Rejecting the panel means cancelling: the same call now returns nothing rather than the
    // earlier choice.
    panels.onPanelShown = [](QDialog& dialog) { dialog.reject(); };
    EXPECT_EQ(panels.chooseJSONFileToOpen(), std::nullopt);
}

TEST(QtFilePanels, SavePanelsProposeTheNameAndAddTheTypesExtension)
{
    test::TempDir dir;
    QtFilePanels panels(nullptr);
    panels.startFolder = dir.path();
    QString proposed;
    QString typed = "exported";
    // Reads the name the panel proposes from its name field, found by object name, then replaces
    // it with a name that has no extension.
    panels.onPanelShown = [&](QDialog& dialog) {
        auto& files = static_cast<QFileDialog&>(dialog);
        auto* name = files.findChild<QLineEdit*>("fileNameEdit");
        // The hook returns void, so ASSERT_NE may be used here; if the field is missing, only the
        // hook ends, and the expectations below then fail.
        ASSERT_NE(name, nullptr);
        proposed = name->text();
        name->setText(typed);
        static_cast<QDialog&>(files).accept();
    };
    // The typed "exported" comes back as exported.json, so the panel adds the type's extension.
    // The one hook serves every call, so proposed holds the latest panel's proposal.
    EXPECT_EQ(panels.chooseJSONFileToSave("tovaro-mappings.json"), dir.path() / "exported.json");
    EXPECT_EQ(proposed, "tovaro-mappings.json");
    EXPECT_EQ(panels.chooseFileToSave("tovaro-keymap.png", "png"), dir.path() / "exported.png");
    EXPECT_EQ(proposed, "tovaro-keymap.png");
    // The extension follows the type passed in, here svg, with the same typed name.
    EXPECT_EQ(panels.chooseFileToSave("tovaro-keymap.svg", "svg"), dir.path() / "exported.svg");
}

TEST(QtFilePanels, TheApplicationChooserListsTheCatalogAndReturnsTheChosenId)
{
    FixedCatalog catalog;
    QtFilePanels panels(&catalog);
    int listed = 0;
    // listed is read before filtering, so it counts both entries. Typing "term" hides row 0
    // (Editor), then row 1 (Terminal) is picked and accepted.
    panels.onPanelShown = [&](QDialog& dialog) {
        auto& chooser = static_cast<ApplicationChooserDialog&>(dialog);
        listed = chooser.list()->count();
        QTest::keyClicks(chooser.searchField(), "term");
        ASSERT_TRUE(chooser.list()->item(0)->isHidden());
        chooser.list()->setCurrentRow(1);
        chooser.accept();
    };
    EXPECT_EQ(panels.chooseApplication(), "org.example.Terminal.desktop");
    EXPECT_EQ(listed, 2);

    // Nothing chosen, or cancelled: no answer.
    panels.onPanelShown = [](QDialog& dialog) { dialog.accept(); };
    EXPECT_EQ(panels.chooseApplication(), std::nullopt);
    // Even with a row selected, a rejected chooser gives no answer.
    panels.onPanelShown = [](QDialog& dialog) {
        static_cast<ApplicationChooserDialog&>(dialog).list()->setCurrentRow(0);
        dialog.reject();
    };
    EXPECT_EQ(panels.chooseApplication(), std::nullopt);
}

TEST(QtFilePanels, FilteringHidesTheSelectedApplicationAndDisablesChoosing)
{
    FixedCatalog catalog;
    // Built straight from the catalog's list to watch the choose button, which stays off until a
    // row is selected.
    ApplicationChooserDialog chooser(catalog.installedApplications());
    auto* choose = chooser.findChild<QPushButton*>("chooseApplication");
    ASSERT_NE(choose, nullptr);
    EXPECT_FALSE(choose->isEnabled());
    chooser.list()->setCurrentRow(0);
    EXPECT_TRUE(choose->isEnabled());
    EXPECT_EQ(chooser.selectedID(), "org.example.Editor.desktop");
    // Filtering on TERMINAL hides Editor, the selected row. The hidden row no longer counts as
    // selected, so selectedID is empty and the button turns off.
    chooser.setFilter("TERMINAL");
    EXPECT_FALSE(chooser.selectedID());
    EXPECT_FALSE(choose->isEnabled());
    // An empty filter shows the hidden entries again.
    chooser.setFilter("");
    EXPECT_FALSE(chooser.list()->item(0)->isHidden());
}
