#include "app/cli/Command.h"
#include "app/cli/ConfigFileOption.h"

#include "app/run/RunOptions.h"
#include "app/run/RunServices.h"
#include "app/run/RunSession.h"
#include "platform/qt/QtMainQueue.h"
#include "platform/qt/SessionEnd.h"
#include "platform/qt/SingleInstance.h"
#include "platform/qt/TerminationSignals.h"
#include "ui/qt/KeymapGuideAsset.h"
#include "ui/qt/QtApplicationSetup.h"

#include <QApplication>
#include <QMetaObject>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>

namespace tovaro::cli {

namespace {

constexpr const char* usage
    = "run [--remote bluez|none|demo|scenario:FILE] [--events auto|uinput|x11|sim] [--audio auto|pulse|sim] [--transcript FILE] "
      "[--config FILE] [--open-popover] [--open-settings] [--appearance light|dark] ...  the application with its "
      "menu-bar item and windows (also `tovaro` alone); demo and scenario:FILE play a scenario's remote in real "
      "time; --transcript writes the lines of `simulate` from whichever services run";

// One run per user: a later start hands its command line to the running one and ends. Nothing
// when this start is the running one (or nothing could be guarded), else the exit status.
std::optional<int> handOverToRunningInstance(SingleInstance& instance, const Arguments& arguments, Io& io)
{
    switch (instance.start(arguments)) {
    case SingleInstance::Outcome::listening:
        return std::nullopt;
    case SingleInstance::Outcome::handedOver:
        io.out << "tovaro is already running: handed the switches over to it\n";
        return 0;
    case SingleInstance::Outcome::noAnswer:
        io.err << "tovaro run: another instance is running but did not answer (" << instance.problem() << ")\n";
        return 1;
    case SingleInstance::Outcome::unguarded:
        io.err << "tovaro run: warning: " << instance.problem() << "; a later start will not find this one\n";
        return std::nullopt;
    }
    return std::nullopt;
}

int runRun(const Arguments& arguments, Io& io)
{
    run::RunOptions options;
    try {
        options = run::RunOptions::parse(arguments);
        run::checkServiceSwitches(options.remote, options.events, options.audio);
    } catch (const std::invalid_argument& error) {
        throw UsageError(error.what());
    }
    if (options.configFile) checkConfigFile(*options.configFile);
    // Qt would end the process on its own without a display to connect to.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        throw UsageError("needs a desktop session (DISPLAY or WAYLAND_DISPLAY); without one, start it with xvfb-run");

    auto application = makeQtApplication(QtPlatform::desktop);
    std::unique_ptr<SingleInstance> instance;
    if (auto folder = SingleInstance::standardFolder()) {
        instance = std::make_unique<SingleInstance>(*folder);
        if (auto status = handOverToRunningInstance(*instance, arguments, io)) return *status;
    } else {
        io.err << "tovaro run: warning: no private runtime folder; a later start will not find this one\n";
    }
    // The pictures the application ships: beside the program, or where an installation puts them.
    KeymapGuideAsset::useFoldersOf(QCoreApplication::applicationFilePath().toStdString());
    QtMainQueue queue;
    // Installed before anything runs, so an early signal still ends the run in order.
    TerminationSignals signals;
    std::unique_ptr<run::RunSession> session;
    try {
        session = std::make_unique<run::RunSession>(options, queue);
    } catch (const std::invalid_argument& error) {
        throw UsageError(error.what());
    }
    // Leaving the loop is queued, so a quit asked for before the loop runs still ends it. A start
    // from now on (a relaunch) no longer reaches this instance, which is on its way out.
    session->onQuit = [&instance] {
        if (instance) instance->stop();
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    };
    signals.onSignal = [&session](int) { session->requestQuit(); };
    SessionEnd sessionEnd(*qobject_cast<QGuiApplication*>(QCoreApplication::instance()));
    sessionEnd.onEnd = [&session] { session->requestQuit(); };
    if (instance) instance->onArguments = [&session](const std::vector<std::string>& later) { session->reopen(later); };
    session->launch();
    QApplication::exec();
    session->terminate([] { QCoreApplication::processEvents(); });
    io.out.flush();
    return 0;
}

CommandRegistration registration("run", usage, runRun);

} // namespace

} // namespace tovaro::cli
