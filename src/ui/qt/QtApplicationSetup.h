#pragma once

#include <QApplication>

#include <memory>

namespace tovaro {

// Where the application object draws.
enum class QtPlatform {
    desktop, // the session's display, as the environment names it
    offscreen, // no display at all: pictures only
};

// The one place that makes the program's QApplication: its name, and for the desktop a tray
// application that runs on when its last window closes. Returns nullptr when an application
// object exists already (made by a caller such as a test's main), which is then used as it is.
std::unique_ptr<QApplication> makeQtApplication(QtPlatform platform);

} // namespace tovaro
