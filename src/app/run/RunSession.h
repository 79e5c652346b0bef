#pragma once

#include "app/run/DesktopMachine.h"
#include "app/run/RunOptions.h"
#include "app/run/RunServices.h"
#include "app/sim/ApplicationTranscriber.h"
#include "app/sim/TranscribingPorts.h"
#include "app/sim/Transcript.h"
#include "core/Lifetime.h"
#include "core/TemporaryFolder.h"
#include "platform/linux/LinuxDesktop.h"
#include "platform/qt/QtFilePanels.h"
#include "platform/qt/QtKeyEventMonitor.h"
#include "ui/qt/SettingsWindow.h"

#include <fstream>
#include <functional>
#include <memory>

namespace tovaro {
class AppDelegate;
class ApplicationWindows;
class MainQueue;
} // namespace tovaro

namespace tovaro::run {

// One run of the application as a person starts it: the services the switches chose, the
// desktop's own services, the machine made of them (every port given explicitly), the delegate
// built on it, its windows on the desktop, and the transcript when one is asked for.
//
// launch() starts the application and the services; the run ends when the delegate quits, the
// scenario reaches its end or the host asks (a signal): each raises onQuit once, and the host
// then leaves its event loop and calls terminate(), which runs the application's shutdown once
// and afterwards lets go of whatever the event poster still holds.
//
// Main queue only.
class RunSession {
public:
    // Throws std::invalid_argument for a switch value that no backend answers to, a scenario
    // that cannot be read or a transcript that cannot be written.
    RunSession(const RunOptions& options, MainQueue& queue);
    ~RunSession();
    RunSession(const RunSession&) = delete;
    RunSession& operator=(const RunSession&) = delete;

    void launch();
    // The end of the run: at most one onQuit.
    void requestQuit();
    bool isQuitRequested() const { return quitRequested_; }
    // The application's shutdown, then `drainPending` (the host runs what the shutdown queued),
    // then the services let go. Once.
    void terminate(const std::function<void()>& drainPending = {});
    // The command line of a later start, which handed it over and ended: its launch switches
    // apply as the delegate's reopen. Its services cannot replace the running ones; when it named
    // any, one signal-log row says they were ignored. A command line that does not parse is dropped.
    void reopen(const std::vector<std::string>& arguments);

    std::function<void()> onQuit;

    AppDelegate& delegate() { return *delegate_; }
    // Absent until the delegate asked for its menu-bar item.
    ApplicationWindows* windows() { return windows_.get(); }

    // The settings window's content (its pages over the application's key events, queue, panels
    // and workspace): the one place where the application installs it.
    SettingsWindow::ContentFactory settingsWindowContent();

private:
    void makeWindows();
    void wireWindowHost();
    void logServices();

    // A run that plays a scenario without --config keeps its configuration and preferences here.
    TemporaryFolder scenarioFolder_;
    // The options as the run uses them (the configuration file a scenario run was given).
    RunOptions options_;
    MainQueue& queue_;
    double origin_;
    std::ofstream transcriptFile_;
    std::unique_ptr<sim::Transcript> transcript_;
    std::unique_ptr<sim::ApplicationTranscriber> transcriber_;
    LinuxDesktop desktop_;
    RunContext context_;
    std::unique_ptr<RemoteService> remote_;
    std::unique_ptr<EventsService> events_;
    std::unique_ptr<AudioService> audio_;
    std::unique_ptr<sim::TranscribingProcessLauncher> transcribingLauncher_;
    std::unique_ptr<sim::TranscribingWorkspace> transcribingWorkspace_;
    std::unique_ptr<sim::TranscribingEventPoster> transcribingPoster_;
    std::unique_ptr<sim::TranscribingAudioSystem> transcribingAudio_;
    QtFilePanels filePanels_;
    // The application's own key events (the shortcut recorder listens to them).
    QtKeyEventMonitor keyEvents_;
    Workspace* workspace_ = nullptr;
    std::unique_ptr<DesktopMachine> machine_;
    std::unique_ptr<AppDelegate> delegate_;
    std::unique_ptr<ApplicationWindows> windows_;
    bool launched_ = false;
    bool quitRequested_ = false;
    bool terminated_ = false;
    Lifetime life_;
};

} // namespace tovaro::run
