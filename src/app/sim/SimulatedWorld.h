#pragma once

#include "app/sim/Scenario.h"
#include "app/sim/TranscribingPorts.h"
#include "app/sim/Transcript.h"
#include "core/ManualMainQueue.h"
#include "platform/sim/SimATVVRemote.h"
#include "platform/sim/SimAudioSystem.h"
#include "platform/sim/SimBluetooth.h"
#include "platform/sim/SimEventPoster.h"
#include "platform/sim/SimFilePanels.h"
#include "platform/sim/SimHidBus.h"
#include "platform/sim/SimKeyEventMonitor.h"
#include "platform/sim/SimLoginItem.h"
#include "platform/sim/SimPermissions.h"
#include "platform/sim/SimPowerSources.h"
#include "platform/sim/SimProcessLauncher.h"
#include "platform/sim/SimUserDefaults.h"
#include "platform/sim/SimWallClock.h"
#include "platform/sim/SimWorkspace.h"
#include "ui/Published.h"
#include "voice/WavFile.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovaro {
class AppDelegate;
}

namespace tovaro::sim {

// A whole simulated Mac with the application running on it, in virtual time: the main queue,
// every simulated platform service, the remote (its HID device and its voice service), the
// application delegate built on them, and the transcript of everything the application does.
//
// run() launches the application, applies each scenario event at its time (running every timer
// due before it), and at the end (or when the application quits) runs the shutdown sequence.
// Log lines reach the log stream monitor through its output entry point, exactly as the
// unified-log tool's output would; no child process runs. Paths inside the run's home folder
// appear in the transcript as "~/...".
//
// Main queue only: the owner's thread runs the queue.
class SimulatedWorld {
public:
    struct Options {
        // The run's files (configuration, user data); absent: a fresh temporary folder that is
        // removed afterwards.
        std::optional<std::filesystem::path> home;
        // The configuration file; absent: the standard place inside the home folder.
        std::optional<std::filesystem::path> configFile;
        // Command-line switches the application sees.
        std::vector<std::string> arguments;
    };

    // The HID identity of the remote and its voice service's identifier when the scenario does
    // not give them.
    static constexpr const char* defaultRemoteName = "Chromecast Remote";
    static constexpr const char* defaultPeripheralID = "6A1D2C3B-4F50-4A6B-9C7D-8E9F0A1B2C3D";
    // The application bundle the delegate is told it runs from (nothing is there).
    static constexpr const char* bundlePath = "/Applications/Tovaro.app";

    SimulatedWorld(Transcript& transcript, Options options);
    ~SimulatedWorld();
    SimulatedWorld(const SimulatedWorld&) = delete;
    SimulatedWorld& operator=(const SimulatedWorld&) = delete;

    // Launches, plays the scenario, terminates. Call once.
    void run(const Scenario& scenario);

    // Steps of run(), for tests that look in between.
    void launch();
    void apply(const ScenarioEvent& event);
    void advanceTo(double time);
    void terminate();
    bool isTerminated() const { return terminated_; }

    // What a recording application heard on the virtual microphone's input from time 0 to now:
    // mono at the device's rate (silence where nothing played).
    WavFile virtualMicRecording() const;

    const std::filesystem::path& home() const { return home_; }
    const std::filesystem::path& configFile() const { return configFile_; }
    ManualMainQueue& queue() { return queue_; }
    AppDelegate& delegate() { return *delegate_; }
    SimHidBus& hidBus() { return hidBus_; }
    SimBluetooth& bluetooth() { return bluetooth_; }
    SimAudioSystem& audio() { return audio_; }
    SimEventPoster& eventPoster() { return eventPoster_; }
    SimProcessLauncher& processLauncher() { return processLauncher_; }
    SimWorkspace& workspace() { return workspace_; }
    SimPermissions& permissions() { return permissions_; }
    // The remote's voice service while the remote is attached.
    SimATVVRemote* remote() { return remote_.get(); }
    const std::shared_ptr<SimHidDevice>& remoteDevice() const { return device_; }

private:
    void attachRemote(const RemoteAttach& attach);
    void detachRemote();
    void sendReport(const HidReport& report);
    void feedLogLine(const LogLine& line);
    void notifyVoiceService(const AtvvNotification& notification);
    void setBluetoothState(const BluetoothState& state);
    void applyUi(const UiCall& call);
    void changeConfig(const ConfigChange& change);
    void observeApplication();
    void transcribeNewRows();
    double now() const { return queue_.now(); }
    // Paths inside the run's home folder are written "~/..." in the transcript, so that a
    // transcript does not depend on where the temporary home happened to be.
    std::string abbreviateHome(const std::string& text) const;

    Transcript& transcript_;
    Options options_;
    std::filesystem::path home_;
    bool ownsHome_ = false;
    std::filesystem::path configFile_;

    ManualMainQueue queue_;
    SimEventPoster eventPoster_;
    SimKeyEventMonitor keyEventMonitor_;
    SimProcessLauncher processLauncher_;
    TranscribingProcessLauncher transcribingLauncher_;
    SimWorkspace workspace_;
    TranscribingWorkspace transcribingWorkspace_;
    SimHidBus hidBus_;
    SimPowerSources powerSources_;
    SimBluetooth bluetooth_;
    SimAudioSystem audio_;
    SimUserDefaults userDefaults_;
    SimLoginItem loginItem_;
    SimWallClock wallClock_;
    SimPermissions permissions_;
    SimFilePanels filePanels_;

    std::shared_ptr<SimHidDevice> device_;
    std::unique_ptr<SimATVVRemote> remote_;
    // Voice services of remotes that went away; centrals may still hold on to them.
    std::vector<std::unique_ptr<SimATVVRemote>> departedRemotes_;

    std::unique_ptr<AppDelegate> delegate_;
    SubscriptionSet subscriptions_;
    std::string lastRowID_;
    bool launched_ = false;
    bool quitRequested_ = false;
    bool terminated_ = false;
};

} // namespace tovaro::sim
