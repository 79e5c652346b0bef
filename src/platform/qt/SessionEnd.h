#pragma once

#include <QMetaObject>

#include <functional>

class QGuiApplication;

namespace tovaro {

// The end of the desktop session, and any other end of the application's event loop, as one call:
// at logout the session manager tells the application to die, which ends its event loop, and
// whatever makes the loop end, aboutToQuit comes before exec returns; that raises onEnd, once, so
// the application's shutdown starts from the same place as a person's "quit" or a termination
// signal. A commit-data request is no end: session managers also send it at their checkpoints,
// and the application keeps running after those.
//
// Construct, use and destroy on the application's thread.
class SessionEnd {
public:
    explicit SessionEnd(QGuiApplication& application);
    ~SessionEnd();
    SessionEnd(const SessionEnd&) = delete;
    SessionEnd& operator=(const SessionEnd&) = delete;

    std::function<void()> onEnd;

private:
    void end();

    QMetaObject::Connection aboutToQuit_;
    bool ended_ = false;
};

} // namespace tovaro
