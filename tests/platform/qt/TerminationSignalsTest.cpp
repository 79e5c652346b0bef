/*
 * Checks that while a TerminationSignals exists, SIGTERM, SIGINT and SIGHUP become onSignal calls
 * made later from the event loop, in the order raised. The handlers installed before it come back
 * when it goes, and a second one cannot exist at the same time. A counting handler is installed
 * first, and the process's own handlers are restored at the end.
 */
#include "platform/qt/TerminationSignals.h"

#include "support/qt/EventLoopWait.h"

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <vector>

using tovaro::TerminationSignals;
using tovaro::testing::runEventsUntil;

namespace {

// volatile sig_atomic_t so a signal handler may write it.
volatile std::sig_atomic_t earlierHandlerCalls = 0;

void earlierHandler(int)
{
    earlierHandlerCalls = earlierHandlerCalls + 1;
}

} // namespace

TEST(TerminationSignals, TermIntAndHupReachTheEventLoopAndTheEarlierHandlersComeBack)
{
    struct sigaction earlier { };
    earlier.sa_handler = earlierHandler;
    sigemptyset(&earlier.sa_mask);
    struct sigaction savedTerm {
    }, savedInt{}, savedHup{};
    ::sigaction(SIGTERM, &earlier, &savedTerm);
    ::sigaction(SIGINT, &earlier, &savedInt);
    ::sigaction(SIGHUP, &earlier, &savedHup);
    {
        TerminationSignals signals;
        std::vector<int> seen;
        signals.onSignal = [&](int signal) { seen.push_back(signal); };
        ::raise(SIGTERM);
        // Nothing runs in the handler: the call comes from the loop.
        EXPECT_TRUE(seen.empty());
        ASSERT_TRUE(runEventsUntil([&] { return seen.size() == 1; }, 10));
        ::raise(SIGINT);
        ::raise(SIGHUP);
        ::raise(SIGTERM);
        ASSERT_TRUE(runEventsUntil([&] { return seen.size() == 4; }, 10));
        EXPECT_EQ(seen, (std::vector<int>{SIGTERM, SIGINT, SIGHUP, SIGTERM}));
        // Zero: the earlier handler is not called while TerminationSignals holds the signals.
        EXPECT_EQ(earlierHandlerCalls, 0);
        EXPECT_THROW(TerminationSignals second, std::logic_error);
    }
    ::raise(SIGTERM);
    ::raise(SIGHUP);
    // Two, one per signal raised after the instance was destroyed, so the earlier handler is back.
    EXPECT_EQ(earlierHandlerCalls, 2);
    {
        TerminationSignals again; // the place is free once the first is gone
    }
    ::sigaction(SIGTERM, &savedTerm, nullptr);
    ::sigaction(SIGINT, &savedInt, nullptr);
    ::sigaction(SIGHUP, &savedHup, nullptr);
}
