#pragma once

#include "app/sim/ApplicationTranscriber.h"
#include "app/sim/Scenario.h"
#include "app/sim/ScenarioPlayer.h"
#include "app/sim/SimulatedMachine.h"
#include "app/sim/TranscribingPorts.h"
#include "app/sim/Transcript.h"
#include "core/ManualMainQueue.h"
#include "platform/sim/SimATVVRemote.h"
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

// A whole simulated machine (a Linux desktop unless the options ask for a Mac) with the
// application running on it, in virtual time: the main queue, the simulated machine, the remote
// (its HID device and its voice service), the application delegate built on them, and the
// transcript of everything the application does.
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
    using Options = SimulatedMachine::Options;

    // The HID identity of the remote and its voice service's identifier when the scenario does
    // not give them.
    static constexpr const char* defaultRemoteName = ScenarioPlayer::defaultRemoteName;
    static constexpr const char* defaultPeripheralID = ScenarioPlayer::defaultPeripheralID;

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

    const std::filesystem::path& home() const { return machine_.home(); }
    const std::filesystem::path& configFile() const { return machine_.configFile(); }
    ManualMainQueue& queue() { return queue_; }
    SimulatedMachine& machine() { return machine_; }
    AppDelegate& delegate() { return *delegate_; }
    SimHidBus& hidBus() { return machine_.hid; }
    SimBluetooth& bluetooth() { return machine_.bluetooth; }
    SimAudioSystem& audio() { return machine_.audio; }
    SimEventPoster& eventPoster() { return machine_.poster; }
    SimProcessLauncher& processLauncher() { return machine_.launcher; }
    SimWorkspace& workspace() { return machine_.workspace; }
    SimPermissions& permissions() { return machine_.permissions; }
    // The remote's voice service while the remote is attached.
    SimATVVRemote* remote() { return player_.remote(); }
    const std::shared_ptr<SimHidDevice>& remoteDevice() const { return player_.remoteDevice(); }

private:
    double now() const { return queue_.now(); }
    // Paths inside the run's home folder are written "~/..." in the transcript, so that a
    // transcript does not depend on where the temporary home happened to be.
    std::string abbreviateHome(const std::string& text) const;

    Transcript& transcript_;
    ManualMainQueue queue_;
    SimulatedMachine machine_;
    // The application starts programs, opens things and uses audio through these, so that each
    // shows in the transcript.
    TranscribingProcessLauncher transcribingLauncher_;
    TranscribingWorkspace transcribingWorkspace_;
    TranscribingAudioSystem transcribingAudio_;
    ApplicationTranscriber transcriber_;
    // The remote goes with the player, after the delegate.
    ScenarioPlayer player_;

    std::unique_ptr<AppDelegate> delegate_;
    bool launched_ = false;
    bool quitRequested_ = false;
    bool terminated_ = false;
};

} // namespace tovaro::sim
