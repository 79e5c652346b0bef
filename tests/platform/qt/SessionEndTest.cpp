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

// What the session manager does at logout and at each of its checkpoints. Nothing here needs the
// manager itself: no handler takes the argument, so the signal goes out without one.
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

TEST(SessionEnd, TheLoopsEndEndsTheApplicationOnceAndACheckpointDoesNot)
{
    struct Case {
        const char* name;
        std::vector<void (*)()> events;
        int ends;
    } cases[] = {
        {"a checkpoint", {requestCommitData}, 0},
        {"the loop's end", {runAndQuitTheLoop}, 1},
        {"logout: data committed, then the loop's end", {requestCommitData, requestCommitData, runAndQuitTheLoop}, 1},
        {"the loop ends twice", {runAndQuitTheLoop, runAndQuitTheLoop}, 1},
    };
    for (const Case& c : cases) {
        SessionEnd end(application());
        int ends = 0;
        end.onEnd = [&] { ++ends; };
        for (auto event : c.events) event();
        EXPECT_EQ(ends, c.ends) << c.name;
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
