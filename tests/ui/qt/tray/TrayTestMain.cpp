// The main of the tray tests: before the application object exists, an X server, a session bus
// and a tray host of the test's own are started and the application is pointed at them (and at
// nothing of the person running the tests); they are stopped by process id at the end.
#include "TrayPlace.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    tovaro::test::TrayPlace place;
    if (!place.start()) {
        std::fprintf(stderr, "tray tests: %s\n", place.error().c_str());
        return 1;
    }
    ::setenv("DISPLAY", place.display().c_str(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", place.busAddress().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    // The plain theme of Qt: its tray is the StatusNotifierItem whenever a watcher answers.
    ::setenv("QT_QPA_PLATFORMTHEME", "generic", 1);
    ::unsetenv("XDG_CURRENT_DESKTOP");
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("QT_ACCESSIBILITY", "0", 1);
    int status = 0;
    {
        QApplication application(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        tovaro::test::TrayPlace::current = &place;
        status = RUN_ALL_TESTS();
        tovaro::test::TrayPlace::current = nullptr;
    }
    return status;
}
