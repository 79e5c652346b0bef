#include "app/AppDelegate.h"

#include "support/AppHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tovaro;

namespace {

// The HID monitor may report refused access from another thread; the delegate hops to the main
// queue before it touches the view model, so a report racing with main-queue work is safe and
// the last one wins.
TEST(AppDelegateConcurrency, AccessDeniedFromAnotherThreadIsAppliedOnTheMainQueue)
{
    test::AppHarness h;
    // With input monitoring granted, a permission poll between the last report and the check
    // would rightly clear the flag again; denied, the reports alone decide it.
    h.permissions.setRemoteAccess(Permissions::RemoteAccess::denied);
    AppDelegate& app = h.launch();
    auto report = app.hidMonitor().onAccessDenied;
    std::atomic<bool> done{false};
    std::thread other([&] {
        for (int i = 0; i < 2000; ++i) report(i % 2 == 0);
        report(true);
        done = true;
    });
    // Main-queue work meanwhile: timers and the permission poll run.
    while (!done) {
        h.queue.advance(0.1);
        (void)app.vm()->iohidOpenDenied.get();
    }
    other.join();
    h.queue.runPending();
    EXPECT_TRUE(app.vm()->iohidOpenDenied.get());
}

// The hops queued while the delegate lived still run after it is gone and find nothing to touch
// (a touch of the freed view model is what the AddressSanitizer build of this test reports);
// a report after that queues nothing at all.
TEST(AppDelegateConcurrency, ReportsQueuedForADelegateThatIsGoneDoNothing)
{
    test::AppHarness h;
    h.launch();
    h.queue.runPending();
    auto report = h.delegate->hidMonitor().onAccessDenied;
    std::thread other([&] {
        for (int i = 0; i < 500; ++i) report(true);
    });
    other.join();
    h.delegate.reset();
    EXPECT_GE(h.queue.runPending(), 500u);

    report(true);
    EXPECT_EQ(h.queue.runPending(), 0u);
}

} // namespace
