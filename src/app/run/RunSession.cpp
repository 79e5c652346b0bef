/*
 * Builds and drives one run of the application on the desktop. The constructor picks the three
 * platform services from the options. When a transcript is asked for, it opens the file and wraps
 * the launcher, workspace, event poster and sound system so that their actions are recorded, then
 * builds the machine and the app delegate on these ports. launch() sets the run's clock, wires the
 * window host, finishes the application's launch and only then starts the services, the remote
 * last. requestQuit() turns every quit into at most one onQuit, and terminate() stops the remote,
 * shuts the application down, drains pending work, then lets go of events and audio.
 */
#include "app/run/RunSession.h"

#include "app/AppDelegate.h"
#include "app/AppEnvironment.h"
#include "app/run/RunTexts.h"
#include "model/ConfigStore.h"
#include "model/RemoteButtonCatalog.h"
#include "ui/RemoteBarViewModel.h"
#include "ui/qt/ApplicationWindows.h"
#include "ui/qt/SettingsWindowView.h"

#include <array>
#include <iostream>
#include <stdexcept>

namespace tovaro::run {

namespace texts = runTexts;

namespace {

// The folder of the file --config names, else the standard file's folder; "--config /tmp/a/m.json"
// gives "/tmp/a".
std::filesystem::path configFolder(const RunOptions& options)
{
    if (options.configFile) return options.configFile->parent_path();
    return ConfigStore::standardLocation().file.parent_path();
}

// It is called with options_, so a scenario run's configuration folder is its temporary folder.
LinuxDesktop::Settings desktopSettings(const RunOptions& options)
{
    LinuxDesktop::Settings settings;
    settings.configFolder = configFolder(options);
    settings.remoteVendorID = RemoteButtonCatalog::chromecastVID;
    settings.remoteProductID = RemoteButtonCatalog::chromecastPID;
    return settings;
}

// A scenario presses buttons the person did not press and may change settings: without --config
// its run writes into a folder of its own, never into the person's configuration.
RunOptions withScenarioConfig(RunOptions options, const TemporaryFolder& folder)
{
    // An empty folder means none was made (no scenario, or --config given), and the options pass
    // through unchanged.
    if (!folder.empty()) options.configFile = folder.path() / "mappings.json";
    return options;
}

} // namespace

// A temporary folder is made only when the remote plays a scenario and no --config was given;
// desktop_ is built from options_, which already points into it.
RunSession::RunSession(const RunOptions& options, MainQueue& queue)
    : scenarioFolder_(
        options.playsScenario() && !options.configFile ? TemporaryFolder("tovaro-scenario") : TemporaryFolder())
    , options_(withScenarioConfig(options, scenarioFolder_))
    , queue_(queue)
    , origin_(queue.now())
    , desktop_(queue, desktopSettings(options_))
    , context_(queue, desktop_, [this] { requestQuit(); })
    , filePanels_(&desktop_.applicationCatalog())
{
    // Every switch is checked before anything is started or written.
    const auto remote = chooseService(remoteChoices(), "--remote", options.remote);
    // chooseService throws std::invalid_argument for an unknown value, so a bad switch ends
    // construction before the transcript is opened or any service is made.
    const auto events = chooseService(eventsChoices(), "--events", options.events);
    const auto audio = chooseService(audioChoices(), "--audio", options.audio);
    if (options.transcript) {
        // An existing transcript is emptied; a failed open throws before any service exists.
        transcriptFile_.open(*options.transcript, std::ios::out | std::ios::trunc);
        if (!transcriptFile_) throw std::invalid_argument("cannot write " + options.transcript->string());
        transcript_ = std::make_unique<sim::Transcript>(transcriptFile_, true);
        // The origin here is the construction time; launch() moves it to the launch time.
        transcriber_ = std::make_unique<sim::ApplicationTranscriber>(*transcript_, queue_, origin_);
        context_.transcriber = transcriber_.get();
    }
    // context_.transcriber is set just above, so the services made here see it; they are made
    // remote, events, audio.
    remote_ = remote.choice->make(context_, remote.argument);
    events_ = events.choice->make(context_, events.argument);
    audio_ = audio.choice->make(context_, audio.argument);

    // The ports are read before the wrapping so that the wrappers forward to the real launcher,
    // workspace, poster and sound system.
    const EventPorts eventPorts = events_->ports();
    ProcessLauncher* launcher = &desktop_.processLauncher();
    Workspace* workspace = &desktop_.workspace();
    EventPoster* poster = &eventPorts.eventPoster;
    const AudioPorts audioPorts = audio_->ports();
    AudioSystem* soundSystem = &audioPorts.audioSystem;
    if (transcriber_) {
        // What the application starts, opens and posts shows in the transcript, whoever does it.
        transcribingLauncher_ = std::make_unique<sim::TranscribingProcessLauncher>(*launcher, desktop_.commandShell(),
            [this](const std::string& path, const std::vector<std::string>& arguments) {
                // Launches and opens are stamped with the transcriber's time, while posted events
                // below pass the queue's time to the transcriber.
                transcript_->run(transcriber_->now(), path, arguments);
            });
        transcribingWorkspace_ = std::make_unique<sim::TranscribingWorkspace>(
            *workspace, [this](std::string_view kind, const std::string& target) {
                transcript_->open(transcriber_->now(), kind, target);
            });
        transcribingPoster_ = std::make_unique<sim::TranscribingEventPoster>(
            *poster, [this](const PostedEvent& event) { transcriber_->post(queue_.now(), event); });
        // The default input and the bridge too, whichever sound system serves them.
        transcribingAudio_ = std::make_unique<sim::TranscribingAudioSystem>(*soundSystem);
        // Without a transcript these pointers stay on the desktop's and the services' own objects.
        launcher = transcribingLauncher_.get();
        workspace = transcribingWorkspace_.get();
        poster = transcribingPoster_.get();
        soundSystem = transcribingAudio_.get();
    }
    // Kept so that the settings window uses the same workspace, transcribing or not.
    workspace_ = workspace;
    const DesktopServices desktopServices{
        .keyEventMonitor = keyEvents_,
        .processLauncher = *launcher,
        .workspace = *workspace,
        .userDefaults = desktop_.userDefaults(),
        .loginItem = desktop_.loginItem(),
        .wallClock = desktop_.wallClock(),
        .filePanels = filePanels_,
        // The udev rule and the virtual microphone's drop-in need no administrator shell of the core.
        .privilegedShell = nullptr,
    };

    DesktopFiles files{
        // The person's configuration (the standard place unless --config names one), or the
        // scenario's own.
        .configFile = options_.configFile,
        .executable = desktop_.executable(),
        .arguments = options.launchSwitches,
        // A restart keeps the services, and the configuration when one was named; not the
        // transcript, which the new instance would write over.
        .relaunchArguments = {"--remote", options.remote, "--events", options.events, "--audio", options.audio},
    };
    // Only an explicitly named file is passed on, made absolute against the current directory; a
    // scenario's temporary configuration is not, because this reads options, not options_.
    if (options.configFile) {
        files.relaunchArguments.push_back("--config");
        files.relaunchArguments.push_back(std::filesystem::absolute(*options.configFile).string());
    }
    // The remote's ports go in as the service gives them; the poster and sound system are the
    // possibly transcribing ones, with the events service's permissions and the audio service's
    // installation and device names.
    machine_ = std::make_unique<DesktopMachine>(queue_, remote_->ports(), EventPorts{*poster, eventPorts.permissions},
        AudioPorts{*soundSystem, audioPorts.virtualMicInstallation, audioPorts.deviceHints}, desktopServices,
        std::move(files));
    delegate_ = std::make_unique<AppDelegate>(machine_->environment());
}

RunSession::~RunSession()
{
    // Ending the lifetime first makes every guarded callback given to the window host and the
    // delegate do nothing before the windows go.
    life_.end();
    windows_.reset();
}

SettingsWindow::ContentFactory RunSession::settingsWindowContent()
{
    // The returned factory holds pointers to this session's members, so any settings window it
    // makes must not outlive the session.
    SettingsWindowServices services{
        &keyEvents_, &queue_, &filePanels_, workspace_, nullptr, DesktopFlavour::linuxDesktop};
    return [services](RemoteBarViewModel& viewModel, QWidget* parent) {
        auto* view = new SettingsWindowView(viewModel, services, parent);
        return SettingsWindow::Content{
            view, [view](bool systemDark, bool highContrast) { view->setEnvironment(systemDark, highContrast); }};
    };
}

void RunSession::launch()
{
    // Later calls do nothing.
    if (launched_) return;
    launched_ = true;
    // The run's time starts here, not when the services began to start (a sound server that does
    // not answer takes its whole timeout): a scenario plays from the launch on.
    origin_ = queue_.now();
    // From here on the transcript's times count from the launch.
    if (transcriber_) transcriber_->setOrigin(origin_);
    // Wired before the launch so that window requests made during applicationDidFinishLaunching
    // reach makeWindows.
    wireWindowHost();
    // The application's own terminate goes through requestQuit, so it shares the once-only guard
    // with a scenario's end.
    delegate_->onTerminate = life_.guard([this] { requestQuit(); });
    if (transcriber_) transcriber_->attach(*delegate_, transcribingAudio_.get());
    delegate_->applicationDidFinishLaunching();
    if (transcriber_) transcriber_->observeLaunched();
    // A configuration file with problems is also said where the person started the program.
    if (const RemoteBarViewModel* vm = delegate_->vm())
        for (const std::string& problem : vm->configProblems.get())
            std::cerr << "tovaro run: " << delegate_->configStore().fileURL().string() << ": " << problem << "\n";
    // After the launch, since the notes go into the delegate's view model.
    logServices();
    // The remote last: its first events may come at once.
    for (RunService* service : std::array<RunService*, 3>{events_.get(), audio_.get(), remote_.get()})
        service->started(*delegate_, origin_);
}

void RunSession::requestQuit()
{
    // onQuit runs at most once, however many quits arrive.
    if (quitRequested_) return;
    quitRequested_ = true;
    if (onQuit) onQuit();
}

void RunSession::terminate(const std::function<void()>& drainPending)
{
    // Does nothing before launch() or on a second call.
    if (terminated_ || !launched_) return;
    terminated_ = true;
    // Nothing more arrives from the remote, then the application's own shutdown.
    remote_->stopping();
    // The popover is closed before the application's shutdown.
    if (windows_) windows_->closePopover();
    delegate_->applicationWillTerminate();
    // Queued work runs between the application's shutdown and the services' release.
    if (drainPending) drainPending();
    // Whatever the poster still holds is let go only now, after the application let go itself.
    events_->stopping();
    audio_->stopping();
    if (transcriber_) {
        // Detached, then flushed, so the file holds everything recorded up to here.
        transcriber_->detach();
        transcriptFile_.flush();
    }
}

void RunSession::reopen(const std::vector<std::string>& arguments)
{
    // Ignored before the launch or once a quit has been asked.
    if (!launched_ || quitRequested_) return;
    RunOptions options;
    try {
        options = RunOptions::parse(arguments);
    } catch (const std::invalid_argument&) {
        return;
    }
    // Services cannot change in a running session, so the given names are joined into one warning
    // row, such as "--remote --audio".
    if (!options.serviceSwitches.empty()) {
        std::string names;
        for (const std::string& name : options.serviceSwitches) names += (names.empty() ? "" : " ") + name;
        delegate_->appendLog(SignalChannel::system, std::string(texts::noCode), "", std::string(texts::reopenEvent),
            std::string(texts::reopenServicesIgnoredPrefix) + names, true);
    }
    // Only the launch switches are handed on.
    delegate_->handleReopen(options.launchSwitches);
}

void RunSession::wireWindowHost()
{
    WindowHost& host = delegate_->windowHost();
    // Each handler is guarded by life_, and those that need windows ignore requests until
    // makeWindows has run.
    host.onSetupStatusItem = life_.guard([this] { makeWindows(); });
    host.onRequest = life_.guard([this](const WindowRequest& request) {
        if (!windows_) return;
        if (request.kind == WindowRequest::Kind::popover)
            windows_->showPopover(request.activateApp);
        else
            windows_->openSettingsWindow(request.activateApp);
    });
    host.onClosePopover = life_.guard([this] {
        if (windows_) windows_->closePopover();
    });
    host.onApplyAppearance = life_.guard([this](VeltaAppearanceMode) {
        if (windows_) windows_->applyAppearance();
    });
    host.onUpdateStatusIcon = life_.guard([this] {
        if (windows_) windows_->updateStatusIcon();
    });
    host.onPopoverLayoutSync = life_.guard([this] {
        if (windows_) windows_->syncPopoverContentSize(true);
    });
}

void RunSession::makeWindows()
{
    // Made once, and only when the delegate has a view model.
    if (windows_ || !delegate_->vm()) return;
    ApplicationWindows::Options options;
    options.settingsContent = settingsWindowContent();
    windows_
        = std::make_unique<ApplicationWindows>(queue_, *delegate_->vm(), desktop_.userDefaults(), std::move(options));
    AppDelegate& delegate = *delegate_;
    windows_->onStatusItemClicked = [&delegate] { delegate.togglePopover(); };
    windows_->onPopoverClosed = [&delegate] { delegate.windowHost().popoverClosed(); };
    windows_->onSettingsWindowClosed = [&delegate] { delegate.windowHost().settingsWindowClosed(); };
    windows_->onSettingsWindowActivated = [&delegate] {
        delegate.refreshAccessibilityStatus();
        delegate.refreshAudioInputState();
    };
    windows_->onOpenSettingsRequested = [&delegate] { delegate.openSettingsWindow(std::nullopt, std::nullopt, true); };
    // A quit from the tray goes through the delegate's terminate, which reaches requestQuit
    // through onTerminate set in launch().
    windows_->onQuitRequested = [&delegate] { delegate.terminate(); };
    windows_->onStatusItemAvailabilityChanged = [&delegate](bool visible) {
        delegate.appendLog(SignalChannel::system, std::string(texts::noCode), "", std::string(texts::trayEvent),
            std::string(visible ? texts::trayShown : texts::trayMissing), !visible);
    };
    windows_->onDesktopAppearanceChanged
        = [&delegate] { delegate.applyAppearance(delegate.vm()->appearanceMode.get()); };
    // Last, after every callback is in place, so that the tray's availability reaches the log.
    windows_->setupStatusItem();
}

void RunSession::logServices()
{
    std::vector<RemoteBarViewModel::PlatformServiceNote> notes;
    // The notes go in the order remote, events, audio, not the order the services were started in.
    for (RunService* service : std::array<RunService*, 3>{remote_.get(), events_.get(), audio_.get()}) {
        const ServiceNote note = service->note();
        delegate_->appendLog(
            SignalChannel::system, std::string(texts::noCode), "", std::string(note.event), note.summary, note.warning);
        notes.push_back({std::string(note.event), note.summary, note.warning});
    }
    // The log scrolls on; the diagnostics report keeps what each service found.
    if (RemoteBarViewModel* viewModel = delegate_->vm()) viewModel->platformServices.set(std::move(notes));
}

} // namespace tovaro::run
