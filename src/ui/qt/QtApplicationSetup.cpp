#include "ui/qt/QtApplicationSetup.h"

#include <cstdlib>
#include <stdexcept>

namespace tovaro {

std::unique_ptr<QApplication> makeQtApplication(QtPlatform platform)
{
    if (QCoreApplication::instance()) {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            throw std::runtime_error("the views need a widget application");
        return nullptr;
    }
    if (platform == QtPlatform::offscreen) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The application object keeps these for its whole life.
    static int argc = 1;
    static char name[] = "tovaro";
    static char* argv[] = {name, nullptr};
    QCoreApplication::setApplicationName("Tovaro");
    QGuiApplication::setDesktopFileName("tovaro");
    auto application = std::make_unique<QApplication>(argc, argv);
    // The menu-bar item keeps the application running with every window closed.
    if (platform == QtPlatform::desktop) QApplication::setQuitOnLastWindowClosed(false);
    return application;
}

} // namespace tovaro
