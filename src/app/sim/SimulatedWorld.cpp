#include "app/sim/SimulatedWorld.h"

#include "app/AppDelegate.h"
#include "app/AppEnvironment.h"
#include "app/sim/UiCallbacks.h"
#include "atvv/ATVVServiceUUIDs.h"
#include "model/AppConfig.h"
#include "model/RemoteButtonCatalog.h"
#include "ui/RemoteBarViewModel.h"
#include "voice/VirtualMicAudioBridge.h"

#include <cmath>

namespace tovaro::sim {

SimulatedWorld::SimulatedWorld(Transcript& transcript, Options options)
    : transcript_(transcript)
    , machine_(queue_, std::move(options))
    , transcribingLauncher_(machine_.launcher, "/bin/zsh",
          [this](const std::string& path, const std::vector<std::string>& arguments) {
              std::vector<std::string> shown;
              for (const std::string& argument : arguments) shown.push_back(abbreviateHome(argument));
              transcript_.run(now(), abbreviateHome(path), shown);
          })
    , transcribingWorkspace_(machine_.workspace, [this](std::string_view kind, const std::string& target) {
        transcript_.open(now(), kind, abbreviateHome(target));
    })
{
    machine_.audio.addStandardDevices();
}

SimulatedWorld::~SimulatedWorld()
{
    subscriptions_.cancelAll();
    machine_.audio.onOutputUnitRunningChanged = nullptr;
    machine_.audio.onDefaultInputChanged = nullptr;
    // The delegate goes first: it holds references to every service below.
    delegate_.reset();
    queue_.runPending();
    if (remote_) machine_.bluetooth.detach(*remote_);
    if (device_) machine_.hid.remove(device_);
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
    wav.channels = 1;
    wav.sampleRate = 48000;
    auto device = VirtualMicAudioBridge::findBlackHoleDevice(machine_.audio);
    if (device) {
        wav.sampleRate = static_cast<uint32_t>(std::lround(device->sampleRate));
        wav.samples = machine_.audio.loopbackInput(device->id, 0);
    }
    wav.samples.resize(static_cast<size_t>(std::llround(queue_.now() * wav.sampleRate)), 0.0f);
    return wav;
}

void SimulatedWorld::run(const Scenario& scenario)
{
    launch();
    for (const ScenarioEvent& event : scenario.events) {
        if (quitRequested_) break;
        advanceTo(event.t);
        if (quitRequested_) break;
        if (std::holds_alternative<End>(event.action)) break;
        apply(event);
    }
    if (!quitRequested_) advanceTo(scenario.endTime);
    terminate();
}

void SimulatedWorld::launch()
{
    if (launched_) return;
    launched_ = true;
    // No unified-log tool runs here: the scenario's log lines are fed to the monitor.
    AppEnvironment environment
        = machine_.environment({.processLauncher = &transcribingLauncher_, .workspace = &transcribingWorkspace_});
    delegate_ = std::make_unique<AppDelegate>(environment);
    // The host's way to end the process: the run stops at the next step and shuts down then.
    delegate_->onTerminate = [this] { quitRequested_ = true; };
    delegate_->configStore().onSaved = [this](const AppConfig& config) { transcript_.config(now(), config); };
    machine_.poster.setOnPost(
        [this](const SimEventPoster::Posted& posted) { transcript_.post(posted.time, posted.event); });
    machine_.audio.onDefaultInputChanged
        = [this](coreaudio::AudioObjectID, const std::string& name) { transcript_.defaultInput(now(), name); };
    // The audio bridge is the application's only output unit.
    machine_.audio.onOutputUnitRunningChanged = [this](coreaudio::AudioObjectID device, bool running) {
        const SimAudioDevice* info = machine_.audio.device(device);
        transcript_.bridge(now(), running ? "start:" + (info ? info->name : std::string()) : std::string("stop"));
    };
    delegate_->applicationDidFinishLaunching();
    observeApplication();
    // Launch rows and status came before the observers: transcribe them now, in order.
    transcribeNewRows();
    queue_.runPending();
}

void SimulatedWorld::observeApplication()
{
    RemoteBarViewModel* vm = delegate_->vm();
    if (!vm) return;
    subscriptions_.add(vm->logs.observe([this](const std::vector<SignalLogEntry>&) { transcribeNewRows(); }));
    subscriptions_.add(
        vm->lastSignalText.observe([this](const std::string& text) { transcript_.status(now(), text); }));
    if (!vm->lastSignalText->empty()) transcript_.status(now(), vm->lastSignalText.get());
}

void SimulatedWorld::transcribeNewRows()
{
    RemoteBarViewModel* vm = delegate_ ? delegate_->vm() : nullptr;
    if (!vm) return;
    const std::vector<SignalLogEntry>& rows = vm->logs.get();
    // Newest first: the rows before the last one written are new.
    size_t fresh = 0;
    while (fresh < rows.size() && rows[fresh].id != lastRowID_) ++fresh;
    for (size_t i = fresh; i-- > 0;) transcript_.row(now(), rows[i]);
    lastRowID_ = rows.empty() ? std::string() : rows.front().id;
}

void SimulatedWorld::advanceTo(double time)
{
    // One step at a time, so that a quit stops the run where it happened.
    while (!quitRequested_) {
        auto due = queue_.nextDue();
        if (!due || *due > time) break;
        queue_.advanceTo(std::max(*due, now()));
    }
    if (!quitRequested_ && time > now()) queue_.advanceTo(time);
}

void SimulatedWorld::apply(const ScenarioEvent& event)
{
    std::visit(
        [this](const auto& action) {
            using T = std::decay_t<decltype(action)>;
            if constexpr (std::is_same_v<T, RemoteAttach>)
                attachRemote(action);
            else if constexpr (std::is_same_v<T, RemoteDetach>)
                detachRemote();
            else if constexpr (std::is_same_v<T, HidReport>)
                sendReport(action);
            else if constexpr (std::is_same_v<T, LogLine>)
                feedLogLine(action);
            else if constexpr (std::is_same_v<T, AtvvNotification>)
                notifyVoiceService(action);
            else if constexpr (std::is_same_v<T, BluetoothState>)
                setBluetoothState(action);
            else if constexpr (std::is_same_v<T, Recording>)
                machine_.audio.setOtherProcessRecording(action.recording);
            else if constexpr (std::is_same_v<T, UiCall>)
                applyUi(action);
            else if constexpr (std::is_same_v<T, ConfigChange>)
                changeConfig(action);
        },
        event.action);
    queue_.runPending();
}

void SimulatedWorld::terminate()
{
    if (terminated_ || !delegate_) return;
    terminated_ = true;
    delegate_->applicationWillTerminate();
    queue_.runPending();
}

void SimulatedWorld::attachRemote(const RemoteAttach& attach)
{
    if (device_ || remote_) detachRemote();
    PropertyDictionary properties{
        {"VendorID", int64_t{RemoteButtonCatalog::chromecastVID}},
        {"ProductID", int64_t{RemoteButtonCatalog::chromecastPID}},
        {"Product", attach.name.value_or(defaultRemoteName)},
    };
    if (attach.manufacturer) properties["Manufacturer"] = *attach.manufacturer;
    if (attach.versionNumber) properties["VersionNumber"] = *attach.versionNumber;
    if (attach.firmware) properties["kBTFirmwareRevisionKey"] = *attach.firmware;
    if (attach.serial) properties["SerialNumber"] = *attach.serial;
    if (attach.address) properties["DeviceAddress"] = *attach.address;
    if (attach.physicalUUID) properties["PhysicalDeviceUniqueID"] = *attach.physicalUUID;
    if (attach.battery) properties["BatteryStrength"] = *attach.battery;
    device_ = machine_.hid.attach(std::move(properties));

    SimATVVRemote::Options voice;
    voice.version = attach.atvvV04 ? ATVVVersion::v04 : ATVVVersion::v10;
    remote_ = std::make_unique<SimATVVRemote>(
        queue_, attach.physicalUUID.value_or(defaultPeripheralID), attach.name.value_or(defaultRemoteName), voice);
    remote_->onWrite = [this](const SimBlePeripheral::Write& write) {
        if (write.characteristicUUID == atvv::txCharUUID) transcript_.atvvWrite(write.time, write.value);
    };
    machine_.bluetooth.attach(*remote_);
}

void SimulatedWorld::detachRemote()
{
    if (device_) {
        machine_.hid.remove(device_);
        device_.reset();
    }
    if (remote_) {
        machine_.bluetooth.detach(*remote_);
        remote_->onWrite = nullptr;
        departedRemotes_.push_back(std::move(remote_));
    }
}

void SimulatedWorld::sendReport(const HidReport& report)
{
    if (!device_) return; // nobody sends reports without a remote
    // The platform hands over a report of a device with report ids with the id as first byte.
    std::vector<uint8_t> bytes;
    if (report.reportId != 0) bytes.push_back(static_cast<uint8_t>(report.reportId));
    bytes.insert(bytes.end(), report.bytes.begin(), report.bytes.end());
    machine_.hid.sendInputReport(device_, static_cast<uint32_t>(report.reportId), std::move(bytes));
}

void SimulatedWorld::feedLogLine(const LogLine& line)
{
    // The same path as the tool's standard output: splitting, parsing, attribution, delivery.
    delegate_->btleLogMonitor().feedStandardOutput(line.text + "\n");
}

void SimulatedWorld::notifyVoiceService(const AtvvNotification& notification)
{
    if (!remote_) return;
    if (notification.characteristic == AtvvNotification::Characteristic::control)
        remote_->sendControl(notification.bytes);
    else
        remote_->sendAudio(notification.bytes);
}

void SimulatedWorld::setBluetoothState(const BluetoothState& state)
{
    if (state.state == "poweredOn")
        machine_.bluetooth.setState(BleManagerState::poweredOn);
    else if (state.state == "poweredOff")
        machine_.bluetooth.setState(BleManagerState::poweredOff);
    else if (state.state == "unauthorized") {
        machine_.permissions.setBluetoothAuthorization(Permissions::BluetoothAuthorization::denied);
        machine_.bluetooth.setState(BleManagerState::unauthorized);
    }
}

void SimulatedWorld::applyUi(const UiCall& call)
{
    if (RemoteBarViewModel* vm = delegate_->vm()) uiCallbacks::apply(*vm, call);
}

void SimulatedWorld::changeConfig(const ConfigChange& change)
{
    RemoteBarViewModel* vm = delegate_->vm();
    if (!vm) return;
    auto config = applyConfigChange(vm->config.get(), change.patch);
    if (!config) return; // checked when the scenario was read
    // As a settings view does: the view model holds the new value, then announces it.
    vm->config.set(*config);
    if (vm->onConfigChanged) vm->onConfigChanged(vm->config.get());
}

} // namespace tovaro::sim
