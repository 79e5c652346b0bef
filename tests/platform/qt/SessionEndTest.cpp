#include "platform/qt/SessionEnd.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMetaMethod>
#include <QTimer>

using tovaro::SessionEnd;

namespace {

QGuiApplication& application()
{
    return *static_cast<QGuiApplication*>(QCoreApplication::instance());
}

// What the session manager does at logout. Nothing here needs the manager itself: the handler
// takes no argument, so the signal goes out without one.
void requestCommitData()
{
    const QMetaMethod signal = QMetaMethod::fromSignal(&QGuiApplication::commitDataRequest);
    void* arguments[] = {nullptr, nullptr};
    QMetaObject::activate(&application(), &QGuiApplication::staticMetaObject,
        signal.methodIndex() - QGuiApplication::staticMetaObject.methodOffset(), arguments);
}

// The event loop runs and ends, which says aboutToQuit.
void runAndQuitTheLoop()
{
    QTimer::singleShot(0, &application(), &QCoreApplication::quit);
    QCoreApplication::exec();
}

} // namespace

TEST(SessionEnd, TheSessionsEndAndTheLoopsEndEachEndTheApplicationAndOnlyTheFirstCounts)
{
    struct Case {
        const char* name;
        std::vector<void (*)()> events;
    } cases[] = {
        {"logout", {requestCommitData}},
        {"the loop's end", {runAndQuitTheLoop}},
        {"logout, then the loop's end", {requestCommitData, requestCommitData, runAndQuitTheLoop}},
        {"the loop's end, then logout", {runAndQuitTheLoop, requestCommitData}},
    };
    for (const Case& c : cases) {
        SessionEnd end(application());
        int ends = 0;
        end.onEnd = [&] { ++ends; };
        for (auto event : c.events) event();
        EXPECT_EQ(ends, 1) << c.name;
    }
}

TEST(SessionEnd, NothingReachesAnEndThatIsGone)
{
    int ends = 0;
    {
        SessionEnd end(application());
        end.onEnd = [&] { ++ends; };
    }
    requestCommitData();
    runAndQuitTheLoop();
    EXPECT_EQ(ends, 0);
}
