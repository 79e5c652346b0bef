/*
 * Runs one application on a simulated machine, advancing queue_ step by step, and records what it
 * does in a transcript. The constructor wraps the launcher, workspace and audio system so launches
 * and opened targets are written to the transcript with the home shown as "~". run launches the
 * delegate, advances to each event's time and applies the event, then stops at the end time, at an
 * End event or at a quit, and shuts the application down. launch and terminate each act at most
 * once.
 */
#include "app/sim/SimulatedWorld.h"

#include "app/AppDelegate.h"
#include "app/AppEnvironment.h"
#include "voice/VirtualMicAudioBridge.h"

#include <cmath>

namespace tovaro::sim {

SimulatedWorld::SimulatedWorld(Transcript& transcript, Options options)
    : transcript_(transcript)
    , machine_(queue_, std::move(options))
    , transcribingLauncher_(machine_.launcher, "/bin/zsh",
          [this](const std::string& path, const std::vector<std::string>& arguments) {
              // The path and every argument are abbreviated before they reach the transcript.
              std::vector<std::string> shown;
              for (const std::string& argument : arguments) shown.push_back(abbreviateHome(argument));
              transcript_.run(now(), abbreviateHome(path), shown);
          })
    , transcribingWorkspace_(machine_.workspace,
          [this](std::string_view kind, const std::string& target) {
              transcript_.open(now(), kind, abbreviateHome(target));
          })
    , transcribingAudio_(machine_.audio)
    , transcriber_(transcript, queue_)
    , player_(queue_, machine_)
{
    // Audio devices are added at construction, before launch, so the application finds them
    // already present when it starts.
    machine_.addStandardAudioDevices();
    player_.onVoiceServiceWrite
        = [this](const SimBlePeripheral::Write& write) { transcriber_.voiceServiceWrite(write); };
}

SimulatedWorld::~SimulatedWorld()
{
    // The transcriber and the player let go of the delegate first so no callback reaches it after
    // reset; runPending then drains the tasks its teardown posted.
    transcriber_.detach();
    player_.setDelegate(nullptr);
    // The delegate goes first: it holds references to every service below.
    delegate_.reset();
    queue_.runPending();
}

std::string SimulatedWorld::abbreviateHome(const std::string& text) const
{
    std::string home = machine_.home().string();
    while (!home.empty() && home.back() == '/') home.pop_back();
    if (home.empty()) return text;
    if (text == home) return "~";
    for (const std::string& prefix : {home + "/", "file://" + home + "/"}) {
        if (text.rfind(prefix, 0) == 0)
            return (prefix.rfind("file://", 0) == 0 ? "file://~/" : "~/") + text.substr(prefix.size());
    }
    return text;
}

WavFile SimulatedWorld::virtualMicRecording() const
{
    WavFile wav;
    // Mono at 48000 Hz is the default when no virtual microphone device is found.
    wav.channels = 1;
    wav.sampleRate = 48000;
    auto device = VirtualMicAudioBridge::findVirtualMicDevice(machine_.audio);
    const auto id = device ? machine_.audio.deviceNamed(device->name) : std::nullopt;
    if (id) {
        wav.sampleRate = static_cast<uint32_t>(std::lround(device->sampleRate));
        wav.samples = machine_.audio.loopbackInput(*id, 0);
    }
    // Pads with silence or truncates to the elapsed time: at 2.5 s and 48000 Hz the recording
    // holds 120000 samples.
    wav.samples.resize(static_cast<size_t>(std::llround(queue_.now() * wav.sampleRate)), 0.0f);
    return wav;
}

void SimulatedWorld::run(const Scenario& scenario)
{
    launch();
    for (const ScenarioEvent& event : scenario.events) {
        // Quit is checked before and after advancing, since advancing can run a task that asks to
        // quit.
        if (quitRequested_) break;
        advanceTo(event.t);
        if (quitRequested_) break;
        if (std::holds_alternative<End>(event.action)) break;
        apply(event);
    }
    // After the last event or an End event, time runs on to the scenario's end time unless a quit
    // came first.
    if (!quitRequested_) advanceTo(scenario.endTime);
    terminate();
}

void SimulatedWorld::launch()
{
    if (launched_) return;
    launched_ = true;
    // No unified-log tool runs here: the scenario's log lines are fed to the monitor.
    AppEnvironment environment = machine_.environment({.processLauncher = &transcribingLauncher_,
        .workspace = &transcribingWorkspace_,
        .audioSystem = &transcribingAudio_});
    delegate_ = std::make_unique<AppDelegate>(environment);
    // The host's way to end the process: the run stops at the next step and shuts down then.
    delegate_->onTerminate = [this] { quitRequested_ = true; };
    player_.setDelegate(delegate_.get());
    transcriber_.attach(*delegate_, &transcribingAudio_);
    machine_.poster.setOnPost(
        [this](const SimEventPoster::Posted& posted) { transcriber_.post(posted.time, posted.event); });
    delegate_->applicationDidFinishLaunching();
    transcriber_.observeLaunched();
    queue_.runPending();
}

void SimulatedWorld::advanceTo(double time)
{
    // One step at a time, so that a quit stops the run where it happened.
    while (!quitRequested_) {
        auto due = queue_.nextDue();
        if (!due || *due > time) break;
        // std::max keeps the queue from being moved backwards when a task is already overdue.
        queue_.advanceTo(std::max(*due, now()));
    }
    // With no task left before time, the clock jumps the rest of the way in one step.
    if (!quitRequested_ && time > now()) queue_.advanceTo(time);
}

void SimulatedWorld::apply(const ScenarioEvent& event)
{
    player_.apply(event);
    // Tasks the event posted run at the event's time, before the clock moves on.
    queue_.runPending();
}
void SimulatedWorld::terminate()
{
    // Does nothing if the application never launched or was already terminated.
    if (terminated_ || !delegate_) return;
    terminated_ = true;
    delegate_->applicationWillTerminate();
    queue_.runPending();
}

} // namespace tovaro::sim
