/*
 * Checks QtKeyEventMonitor against real Qt key delivery. The fixture shows a window holding one
 * focused line edit, and QTest sends keys to that field. Monitors are added with a mask and a
 * handler that answers letThrough or swallow. The tests compare what the handlers saw with what
 * reached the field, a QShortcut, or a ShortcutRecorder built on the same monitor. They cover
 * delivery order, one offer per key, removal from inside a handler, and the monitor taking keys
 * before shortcuts.
 */
#include "platform/qt/QtKeyEventMonitor.h"

#include "actions/ShortcutRecorder.h"
#include "core/ManualMainQueue.h"
#include "platform/EventPoster.h"

#include <QLineEdit>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using namespace tovaro;

namespace {

class QtKeyEventMonitorTest : public ::testing::Test {
protected:
    // Keys are sent only after the window is exposed, and the field is given focus so QTest's keys
    // land in it.
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        field = new QLineEdit(window.get());
        layout->addWidget(field);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        field->setFocus();
    }

    // Returns a handler that appends each offered event to seen and always answers with the given
    // verdict.
    KeyEventMonitor::Handler recording(KeyEventVerdict verdict)
    {
        return [this, verdict](const KeyEvent& event) {
            seen.push_back(event);
            return verdict;
        };
    }

    // Declared before window, so it is destroyed after the window and its field.
    QtKeyEventMonitor monitor;
    std::unique_ptr<QWidget> window;
    // Owned by window, its parent; the fixture keeps only a pointer.
    QLineEdit* field = nullptr;
    std::vector<KeyEvent> seen;
};

} // namespace

TEST_F(QtKeyEventMonitorTest, MonitorsSeeEachKeyOnceBeforeTheWindowAndMaySwallowIt)
{
    // "a" arrives as code 0 with no flags and "b" as code 11. letThrough lets both reach the
    // field.
    auto id = monitor.addLocalMonitor(KeyEventMonitor::keyDownMask, recording(KeyEventVerdict::letThrough));
    QTest::keyClicks(field, "ab");
    EXPECT_EQ(field->text(), "ab");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (KeyEvent{KeyEvent::Type::keyDown, 0, 0}));
    EXPECT_EQ(seen[1].keyCode, 11);

    // seen is shared, so the swallowing monitor's offer of "c" is the third entry, while the field
    // keeps "ab".
    monitor.removeMonitor(id);
    monitor.addLocalMonitor(KeyEventMonitor::keyDownMask, recording(KeyEventVerdict::swallow));
    QTest::keyClicks(field, "c");
    EXPECT_EQ(field->text(), "ab");
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(QtKeyEventMonitorTest, AKeyNobodyTakesTravelsToTheParentsButIsOfferedOnce)
{
    // The field ignores Escape, which then goes up to the window: one offer all the same.
    monitor.addLocalMonitor(KeyEventMonitor::keyDownMask, recording(KeyEventVerdict::letThrough));
    // Two presses give two entries; if Escape were offered again as it climbs to the window, seen
    // would hold four.
    QTest::keyClick(field, Qt::Key_Escape);
    QTest::keyClick(field, Qt::Key_Escape);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].keyCode, 53);
}

TEST_F(QtKeyEventMonitorTest, TheFirstMonitorThatSwallowsEndsTheDeliveryAndMasksChooseTheEvents)
{
    std::vector<std::string> order;
    // Added first, yet this monitor sees only Shift's press and release, because its mask picks
    // flagsChanged events.
    monitor.addLocalMonitor(KeyEventMonitor::flagsChangedMask, [&](const KeyEvent&) {
        order.push_back("flags");
        return KeyEventVerdict::letThrough;
    });
    monitor.addLocalMonitor(KeyEventMonitor::keyDownMask, [&](const KeyEvent&) {
        order.push_back("first");
        return KeyEventVerdict::swallow;
    });
    monitor.addLocalMonitor(KeyEventMonitor::keyDownMask, [&](const KeyEvent&) {
        order.push_back("second");
        return KeyEventVerdict::letThrough;
    });
    QTest::keyClick(field, Qt::Key_X, Qt::ShiftModifier);
    // Shift down, x (swallowed by the first), shift up.
    EXPECT_EQ(order, (std::vector<std::string>{"flags", "first", "flags"}));
    // Since "first" swallowed x, "second" never ran and the field stays empty.
    EXPECT_TRUE(field->text().isEmpty());
}

TEST_F(QtKeyEventMonitorTest, AMonitorMayRemoveItselfFromItsHandler)
{
    // The handler captures id by reference, so it removes the id assigned once addLocalMonitor
    // returns.
    KeyEventMonitor::MonitorID id = 0;
    int calls = 0;
    id = monitor.addLocalMonitor(KeyEventMonitor::keyDownMask, [&](const KeyEvent&) {
        ++calls;
        monitor.removeMonitor(id);
        return KeyEventVerdict::swallow;
    });
    // Only "a" is offered and swallowed. With the monitor gone, "b" reaches the field on its own,
    // so the text is "b".
    QTest::keyClicks(field, "ab");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(monitor.monitorCount(), 0u);
    EXPECT_EQ(field->text(), "b");
}

TEST_F(QtKeyEventMonitorTest, WhileAMonitorIsInstalledShortcutsDoNotTakeTheKeyFirst)
{
    int fired = 0;
    QShortcut shortcut(QKeySequence(Qt::CTRL | Qt::Key_1), window.get());
    QObject::connect(&shortcut, &QShortcut::activated, [&] { ++fired; });
    // With no monitor installed, Ctrl+1 fires the shortcut once.
    QTest::keyClick(field, Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(fired, 1);

    // With a swallowing monitor installed, Ctrl+1 goes to the monitor as code 18 with the control
    // flag, and the shortcut count stays at 1.
    monitor.addLocalMonitor(KeyEventMonitor::keyDownMask, recording(KeyEventVerdict::swallow));
    QTest::keyClick(field, Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(fired, 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (KeyEvent{KeyEvent::Type::keyDown, 18, eventFlags::control}));
}

TEST_F(QtKeyEventMonitorTest, TheShortcutRecorderCapturesWhatIsTypedInTheWindow)
{
    // The recorder's timing runs on this manual queue, so a delay passes only when advance is
    // called.
    ManualMainQueue queue;
    ShortcutRecorder recorder(monitor, queue);
    std::vector<MappedAction> captured;
    auto capture = [&](const MappedAction& action) { captured.push_back(action); };

    // Shift+Meta+4 is captured as a key combo: code 21 with shift and command, Meta reading as
    // command. Recording then ends, so targetID is empty and the field gets nothing.
    recorder.toggle("row-press", capture);
    QTest::keyClick(field, Qt::Key_4, Qt::ShiftModifier | Qt::MetaModifier);
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0].kind, ActionKind::keyCombo);
    EXPECT_EQ(captured[0].keyCode, 21);
    EXPECT_EQ(captured[0].modifiers, (std::vector<std::string>{"shift", "command"}));
    EXPECT_FALSE(recorder.targetID());
    EXPECT_TRUE(field->text().isEmpty());

    // Escape alone cancels and reaches nobody; a lone modifier tap is a tap after 0.38 s.
    recorder.toggle("row-press", capture);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(recorder.targetID());
    recorder.toggle("row-long", capture);
    // As the window system sends them: each event carries the state before it.
    QTest::keyPress(field, Qt::Key_Alt);
    QTest::keyRelease(field, Qt::Key_Alt, Qt::AltModifier);
    queue.advance(0.38);
    ASSERT_EQ(captured.size(), 2u);
    EXPECT_EQ(captured[1].kind, ActionKind::modifierTap);
    EXPECT_EQ(captured[1].modifier, "option");
    // Once the tap is reported, the recorder has removed its monitor as well.
    EXPECT_EQ(monitor.monitorCount(), 0u);
}
