/*
 * Runs VeltaPopupMenu and the shared VeltaDropdownCoordinator inside a real, shown window. It
 * checks opening, keyboard navigation, choosing an entry, dismissal and auto-opening of dropdown
 * panels. The coordinator keeps one open panel at a time, and opening another closes the first.
 * Each test opens a panel through a menu label or toggle, and TearDown dismisses whatever is still
 * open before the window is destroyed. Entry actions append their id to chosen, so tests can see
 * which action ran and whether the panel had already closed.
 */
#include "ui/kit/VeltaDropdownCoordinator.h"

#include "ui/kit/VeltaDropdownPanelView.h"
#include "ui/kit/VeltaMotion.h"
#include "ui/kit/VeltaPopupMenu.h"

#include "support/qt/EventLoopWait.h"

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace tovaro;
using tovaro::testing::runEventsUntil;

namespace {

class DropdownTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VeltaMotion::setReduceMotion(true);
        window = std::make_unique<QWidget>();
        window->resize(400, 300);
        auto* layout = new QVBoxLayout(window.get());
        other = new QPushButton("other", window.get());
        layout->addWidget(other);
        // The menu gets a palette, its label button, a function that builds the entries, default
        // options and the window as parent.
        menu = new VeltaPopupMenu(
            palette, new QPushButton("open"), [this] { return entries(); }, VeltaPopupMenu::Options{}, window.get());
        layout->addWidget(menu);
        window->show();
        // Waiting until the window is exposed makes label geometry and mapToGlobal meaningful
        // before any click.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        // The coordinator is process-wide, so a panel one test left open is dismissed here, before
        // the window it is anchored to goes away.
        VeltaDropdownCoordinator::shared().dismiss();
        window.reset();
    }

    std::vector<VeltaMenuEntry> entries()
    {
        // Rows by index: Alpha 0 is enabled, Beta 1 is disabled, 2 is a separator, and Gamma 3 can
        // be chosen despite its extra flag.
        return {
            VeltaMenuEntry::item("a", "Alpha", "gearshape", [this] { chosen.push_back("a"); }),
            VeltaMenuEntry::item(
                "b", "Beta", "", [this] { chosen.push_back("b"); }, false, true),
            VeltaMenuEntry::separator("sep"),
            VeltaMenuEntry::item(
                "c", "Gamma", "", [this] { chosen.push_back("c"); }, true),
        };
    }

    VeltaDropdownCoordinator& coordinator() { return VeltaDropdownCoordinator::shared(); }
    // Keys are sent to the window, not the panel, so the coordinator has to handle them from
    // there.
    QWidget* focusTarget() { return window.get(); }

    VeltaPalette palette{true, false};
    std::unique_ptr<QWidget> window;
    QPushButton* other = nullptr;
    VeltaPopupMenu* menu = nullptr;
    std::vector<std::string> chosen;
};

} // namespace

TEST_F(DropdownTest, ClickingTheLabelOpensOnePanelUnderIt)
{
    QTest::mouseClick(menu->label(), Qt::LeftButton);
    ASSERT_TRUE(coordinator().isOpen(menu));
    EXPECT_TRUE(menu->isOpen());
    auto* panel = coordinator().activePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    QPoint anchorBottom = menu->label()->mapToGlobal(QPoint(0, menu->label()->height()));
    // The panel's menu rectangle starts 6 pixels below the label's bottom edge, in global
    // coordinates.
    EXPECT_EQ(coordinator().activeLayout()->menu.top(), anchorBottom.y() + 6);
}

TEST_F(DropdownTest, KeyboardMovesTheFocusAndReturnRunsTheFocusedEntryAfterClosing)
{
    QTest::mouseClick(menu->label(), Qt::LeftButton);
    ASSERT_TRUE(coordinator().isOpen());
    // Down focuses Alpha; Down again skips the disabled Beta and the separator.
    QTest::keyClick(focusTarget(), Qt::Key_Down);
    QTest::keyClick(focusTarget(), Qt::Key_Down);
    EXPECT_EQ(coordinator().activePanel()->state().focusedIndex(), 3);
    // Home and End jump to the first and last enabled rows, 0 and 3.
    QTest::keyClick(focusTarget(), Qt::Key_Home);
    EXPECT_EQ(coordinator().activePanel()->state().focusedIndex(), 0);
    QTest::keyClick(focusTarget(), Qt::Key_End);
    QTest::keyClick(focusTarget(), Qt::Key_Return);
    EXPECT_FALSE(coordinator().isOpen());
    EXPECT_FALSE(menu->isOpen());
    // A single Return both closes the panel and runs Gamma's action.
    EXPECT_EQ(chosen, std::vector<std::string>{"c"});
}

TEST_F(DropdownTest, EscapeClosesWithoutRunningAnything)
{
    QTest::mouseClick(menu->label(), Qt::LeftButton);
    QTest::keyClick(focusTarget(), Qt::Key_Down);
    // Escape drops the focus moved to Alpha without running its action.
    QTest::keyClick(focusTarget(), Qt::Key_Escape);
    EXPECT_FALSE(coordinator().isOpen());
    EXPECT_TRUE(chosen.empty());
}

TEST_F(DropdownTest, ClickingTheOpenMenusLabelClosesItAndDoesNotReopen)
{
    QTest::mouseClick(menu->label(), Qt::LeftButton);
    ASSERT_TRUE(coordinator().isOpen(menu));
    // The second click closes the panel and is not taken as a new request to open.
    QTest::mouseClick(menu->label(), Qt::LeftButton);
    EXPECT_FALSE(coordinator().isOpen());
    EXPECT_FALSE(menu->isOpen());
}

TEST_F(DropdownTest, AClickElsewhereClosesThePanelAndStillReachesItsTarget)
{
    int otherClicks = 0;
    QObject::connect(other, &QPushButton::clicked, [&] { ++otherClicks; });
    QTest::mouseClick(menu->label(), Qt::LeftButton);
    // The outside click closes the panel and still reaches the other button.
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_FALSE(coordinator().isOpen());
    EXPECT_EQ(otherClicks, 1);
}

TEST_F(DropdownTest, ClickingARowClosesThenRunsItsActionAndDisabledRowsIgnoreClicks)
{
    QTest::mouseClick(menu->label(), Qt::LeftButton);
    auto* panel = coordinator().activePanel();
    ASSERT_NE(panel, nullptr);
    // Row 1 is the disabled Beta: clicking it leaves the panel open and runs nothing.
    QTest::mouseClick(panel, Qt::LeftButton, {}, panel->rowRect(1).center().toPoint());
    EXPECT_TRUE(coordinator().isOpen());
    EXPECT_TRUE(chosen.empty());
    QTest::mouseClick(panel, Qt::LeftButton, {}, panel->rowRect(0).center().toPoint());
    EXPECT_FALSE(coordinator().isOpen());
    EXPECT_EQ(chosen, std::vector<std::string>{"a"});
}

TEST_F(DropdownTest, TheParentWindowMovingOrHidingClosesThePanel)
{
    QTest::mouseClick(menu->label(), Qt::LeftButton);
    ASSERT_TRUE(coordinator().isOpen());
    window->move(window->pos() + QPoint(30, 0));
    // Closing after a move is not immediate, so the event loop runs until the panel closes or the
    // limit of 5 given to runEventsUntil is reached.
    EXPECT_TRUE(runEventsUntil([&] { return !coordinator().isOpen(); }, 5));

    QTest::mouseClick(menu->label(), Qt::LeftButton);
    ASSERT_TRUE(coordinator().isOpen());
    window->hide();
    // Hiding the window closes the panel without running the event loop.
    EXPECT_FALSE(coordinator().isOpen());
}

TEST_F(DropdownTest, OpeningAnotherMenuClosesTheFirstAndCallsItsDismissalOnce)
{
    int dismissals = 0;
    QObject owner;
    // Opens a panel for a plain QObject owner, anchored on the other button, with a dismissal
    // callback that counts its calls.
    coordinator().toggle(
        &owner, other, {palette, entries(), VeltaDropdownStyle::action, 168, 330, false, [&] { ++dismissals; }});
    ASSERT_TRUE(coordinator().isOpen(&owner));
    QTest::mouseClick(menu->label(), Qt::LeftButton);
    EXPECT_TRUE(coordinator().isOpen(menu));
    EXPECT_FALSE(coordinator().isOpen(&owner));
    coordinator().dismiss();
    // The final dismiss closes the menu's panel, not the owner's, so a count of 1 means the
    // owner's callback ran once, when its panel was replaced.
    EXPECT_EQ(dismissals, 1);
}

TEST_F(DropdownTest, ADisabledMenuDoesNotOpen)
{
    menu->setDisabled(true);
    // A disabled menu ignores clicks on its label.
    QTest::mouseClick(menu->label(), Qt::LeftButton);
    EXPECT_FALSE(coordinator().isOpen());
}

TEST_F(DropdownTest, AnAutoOpeningMenuOpensOnceByItselfAfterItAppears)
{
    auto* automatic = new VeltaPopupMenu(
        palette, new QPushButton("auto"), [this] { return entries(); },
        VeltaPopupMenu::Options{VeltaDropdownStyle::select, 160, 330, false, true}, window.get());
    window->layout()->addWidget(automatic);
    automatic->show();
    // Opening is deferred, so the panel is not open right after show().
    EXPECT_FALSE(coordinator().isOpen(automatic));
    EXPECT_TRUE(runEventsUntil([&] { return coordinator().isOpen(automatic); }, 5));
    // Hiding the label closes its panel; showing it again does not reopen it.
    automatic->hide();
    EXPECT_FALSE(coordinator().isOpen());
    automatic->show();
    bool settled = false;
    // Runs events for 500 ms so that a late reopen would show up before the final check.
    QTimer::singleShot(500, [&] { settled = true; });
    EXPECT_TRUE(runEventsUntil([&] { return settled; }, 5));
    EXPECT_FALSE(coordinator().isOpen(automatic));
}
