/*
 * Tests that the simulated key event monitor runs local monitors in the order they were added,
 * each only for the event types its mask selects, and that an event reaches the windows only when
 * no monitor swallows it. The second test checks that a monitor may remove itself and a later
 * monitor during dispatch, so the removed one never runs, and that removing an unknown id is
 * ignored.
 */
#include "platform/sim/SimKeyEventMonitor.h"

#include <gtest/gtest.h>

using namespace tovaro;

namespace {
const KeyEvent keyA{KeyEvent::Type::keyDown, 0, 0};
const KeyEvent shiftDown{KeyEvent::Type::flagsChanged, 56, 0x20000};
} // namespace

TEST(SimKeyEventMonitor, EventsReachTheWindowsUnlessAMonitorSwallowsThem)
{
    SimKeyEventMonitor monitor;
    // With no monitor added, every event is let through and recorded as reaching the windows.
    EXPECT_EQ(monitor.deliver(keyA), KeyEventVerdict::letThrough);
    std::vector<int> order;
    monitor.addLocalMonitor(KeyEventMonitor::keyDownMask, [&](const KeyEvent&) {
        order.push_back(1);
        return KeyEventVerdict::letThrough;
    });
    monitor.addLocalMonitor(KeyEventMonitor::keyDownMask | KeyEventMonitor::flagsChangedMask, [&](const KeyEvent& e) {
        order.push_back(2);
        return e.type == KeyEvent::Type::flagsChanged ? KeyEventVerdict::swallow : KeyEventVerdict::letThrough;
    });
    EXPECT_EQ(monitor.deliver(keyA), KeyEventVerdict::letThrough);
    // shiftDown matches only the second monitor's mask, and that monitor swallows flagsChanged
    // events, so the verdict is swallow and only a 2 is appended to the order.
    EXPECT_EQ(monitor.deliver(shiftDown), KeyEventVerdict::swallow);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 2})); // the first monitor does not watch flags changes
    // The first keyA was delivered before any monitor existed and the second passed both monitors;
    // shiftDown is missing because it was swallowed.
    EXPECT_EQ(monitor.reachedWindows(), (std::vector<KeyEvent>{keyA, keyA}));
}

TEST(SimKeyEventMonitor, AMonitorMayRemoveItselfAndOthersWhileHandlingAnEvent)
{
    SimKeyEventMonitor monitor;
    int secondRuns = 0;
    // Both ids start at 0 and are captured by reference, so the first lambda reads the ids
    // assigned after each addLocalMonitor returns.
    KeyEventMonitor::MonitorID first = 0, second = 0;
    first = monitor.addLocalMonitor(KeyEventMonitor::keyDownMask, [&](const KeyEvent&) {
        monitor.removeMonitor(first);
        monitor.removeMonitor(second);
        return KeyEventVerdict::letThrough;
    });
    second = monitor.addLocalMonitor(KeyEventMonitor::keyDownMask, [&](const KeyEvent&) {
        ++secondRuns;
        return KeyEventVerdict::swallow;
    });
    EXPECT_NE(first, 0u);
    // The first monitor removes both monitors before the second is reached, so the second's
    // swallow never applies and the verdict stays letThrough.
    EXPECT_EQ(monitor.deliver(keyA), KeyEventVerdict::letThrough);
    EXPECT_EQ(secondRuns, 0);
    EXPECT_EQ(monitor.monitorCount(), 0u);
    monitor.removeMonitor(12345); // unknown ids are ignored
}
