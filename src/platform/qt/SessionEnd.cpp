/*
 * Wires aboutToQuit to end(), which calls onEnd at most once; the destructor disconnects it.
 */
#include "platform/qt/SessionEnd.h"

#include <QGuiApplication>

namespace tovaro {

SessionEnd::SessionEnd(QGuiApplication& application)
{
    aboutToQuit_ = QObject::connect(&application, &QCoreApplication::aboutToQuit, [this] { end(); });
}

SessionEnd::~SessionEnd()
{
    // Without this, a later aboutToQuit would call a lambda holding a dangling this.
    QObject::disconnect(aboutToQuit_);
}

void SessionEnd::end()
{
    if (ended_) return;
    ended_ = true;
    if (onEnd) onEnd();
}

} // namespace tovaro
