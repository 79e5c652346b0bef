#include "app/run/RunServices.h"

#include "app/AppDelegate.h"
#include "app/run/RealTimeScenarioPlayer.h"
#include "app/run/RunTexts.h"
#include "app/sim/ApplicationTranscriber.h"
#include "app/sim/DemoScenario.h"
#include "app/sim/ScenarioPlayer.h"
#include "core/Files.h"
#include "model/RemoteButtonCatalog.h"
#include "platform/linux/LinuxAudioBackend.h"
#include "platform/linux/LinuxDesktop.h"
#include "platform/linux/LinuxRemote.h"
#include "ui/Published.h"
#include "ui/RemoteBarViewModel.h"

#include <array>
#include <stdexcept>
#include <system_error>

namespace tovaro::run {

namespace texts = runTexts;

namespace {

void logRow(AppDelegate& delegate, std::string_view event, const std::string& summary, bool warning)
{
    delegate.appendLog(SignalChannel::system, std::string(texts::noCode), "", std::string(event), summary, warning);
}

// --- --remote ------------------------------------------------------------------------------------

// The remote side of the permissions when nothing serves a remote: nothing to tell, nothing to ask.
class NoRemotePermissions final : public Permissions {
public:
    BluetoothState bluetoothState() const override { return BluetoothState::unknown; }
    RemoteAccess remoteAccess() const override { return RemoteAccess::unknown; }
    void requestEventPosting() override { }
    void requestRemoteAccess() override { }
};

// No remote: a simulated machine with no remote attached, whose HID system and Bluetooth stay
// empty.
class NoRemote final : public RemoteService {
public:
    explicit NoRemote(RunContext& context)
        : machine_(context.simulated())
    {
    }

    RemotePorts ports() override
    {
        return {machine_.hid, machine_.bluetooth, machine_.power, machine_.power, permissions_};
    }
    ServiceNote note() const override { return {texts::remoteEvent, std::string(texts::remoteNone)}; }
    void started(AppDelegate&, double) override { }
    void stopping() override { }

private:
    sim::SimulatedMachine& machine_;
    NoRemotePermissions permissions_;
};

// A simulated remote whose side of a scenario is played in real time.
class ScenarioRemote final : public RemoteService {
public:
    ScenarioRemote(RunContext& context, sim::Scenario scenario, std::string summary)
        : context_(context)
        , machine_(context.simulated())
        , player_(context.queue, machine_)
        , playback_(context.queue, player_, std::move(scenario))
        , summary_(std::move(summary))
    {
        if (playback_.userEventCount() > 0)
            summary_ += std::string(texts::userEventsLeftPrefix) + std::to_string(playback_.userEventCount())
                + std::string(texts::userEventsLeftSuffix);
    }

    RemotePorts ports() override
    {
        return {machine_.hid, machine_.bluetooth, machine_.power, machine_.power, machine_.permissions};
    }
    ServiceNote note() const override { return {texts::remoteEvent, summary_}; }

    void started(AppDelegate& delegate, double origin) override
    {
        player_.setDelegate(&delegate);
        if (sim::ApplicationTranscriber* transcriber = context_.transcriber)
            player_.onVoiceServiceWrite
                = [transcriber](const SimBlePeripheral::Write& write) { transcriber->voiceServiceWrite(write); };
        playback_.onEnd = [this] {
            if (context_.requestQuit) context_.requestQuit();
        };
        playback_.start(origin);
    }

    // Nothing more is played; what the application's shutdown still writes to the remote (the
    // microphone's close) goes on into the transcript.
    void stopping() override
    {
        playback_.stop();
        player_.setDelegate(nullptr);
    }

private:
    RunContext& context_;
    sim::SimulatedMachine& machine_;
    sim::ScenarioPlayer player_;
    RealTimeScenarioPlayer playback_;
    std::string summary_;
};

sim::Scenario parseScenario(std::string_view text, const std::string& source)
{
    try {
        return sim::Scenario::parse(text);
    } catch (const sim::ScenarioError& error) {
        throw std::invalid_argument(source + ": " + error.what());
    }
}

std::unique_ptr<RemoteService> makeNoRemote(RunContext& context, const std::string&)
{
    return std::make_unique<NoRemote>(context);
}

std::unique_ptr<RemoteService> makeDemoRemote(RunContext& context, const std::string&)
{
    return std::make_unique<ScenarioRemote>(
        context, parseScenario(sim::demoScenarioText(), "demo"), std::string(texts::remoteDemo));
}

sim::Scenario readScenario(const std::string& file)
{
    std::error_code error;
    auto text = files::read(file, &error);
    if (!text) throw std::invalid_argument("cannot read " + file + ": " + error.message());
    return parseScenario(*text, file);
}

std::unique_ptr<RemoteService> makeScenarioRemote(RunContext& context, const std::string& file)
{
    return std::make_unique<ScenarioRemote>(context, readScenario(file),
        std::string(texts::remoteScenarioPrefix) + std::filesystem::path(file).filename().string());
}

void checkScenarioRemote(const std::string& file)
{
    readScenario(file);
}

LinuxRemoteOptions bluezRemoteOptions()
{
    LinuxRemoteOptions options;
    options.nodes.vendorID = RemoteButtonCatalog::chromecastVID;
    options.nodes.productID = RemoteButtonCatalog::chromecastPID;
    return options;
}

// The paired remote: its buttons from the hidraw nodes (whose key nodes are kept from the desktop
// while the mapping runs), the voice service, the battery and the Bluetooth state through BlueZ on
// the system bus. BlueZ's word on the remote's connection, name and battery reaches the HID
// monitor through the power sources, which say when any of it changed; without a hidraw node it is
// all the application knows of the remote.
class BluezRemote final : public RemoteService {
public:
    explicit BluezRemote(RunContext& context)
        : remote_(makeLinuxRemote(context.queue, bluezRemoteOptions()))
    {
        // Asking for the remote's nodes offers the desktop's udev rule, when the desktop has one.
        LinuxDesktop* desktop = &context.desktop;
        remote_.permissions->requestAccess = [desktop] {
            if (LinuxPermissions* permissions = desktop->permissions()) permissions->requestRemoteAccess();
        };
        // What the application writes to the remote's voice service shows in the transcript.
        if (sim::ApplicationTranscriber* transcriber = context.transcriber) {
            MainQueue* queue = &context.queue;
            remote_.bluetooth->onWrite = [transcriber, queue](const std::string& serviceUUID,
                                             const std::string& characteristicUUID, const BleBytes& value) {
                transcriber->voiceServiceWrite({queue->now(), serviceUUID, characteristicUUID, value});
            };
        }
    }

    RemotePorts ports() override
    {
        return {*remote_.hidSystem, *remote_.bluetooth, *remote_.powerSources, *remote_.powerStatusTool,
            *remote_.permissions};
    }
    ServiceNote note() const override { return {texts::remoteEvent, std::string(texts::remoteBluez)}; }

    void started(AppDelegate& delegate, double) override
    {
        AppDelegate* owner = &delegate;
        remote_.hidSystem->grabRule().onNote
            = [owner](const std::string& text, bool warning) { logRow(*owner, texts::grabEvent, text, warning); };
        remote_.powerSources->onSourcesChanged = [owner] { owner->hidMonitor().refreshBattery(); };
        // While the mapping is paused the remote's keys belong to the desktop again.
        if (RemoteBarViewModel* viewModel = delegate.vm()) {
            const auto follow = [this](const AppConfig& config) { remote_.hidSystem->setGrabEnabled(config.enabled); };
            follow(viewModel->config.get());
            enabledSubscription_ = viewModel->config.observe(follow);
        }
    }

    void stopping() override
    {
        enabledSubscription_ = {};
        remote_.hidSystem->grabRule().onNote = nullptr;
        remote_.powerSources->onSourcesChanged = nullptr;
    }

private:
    LinuxRemotePorts remote_;
    Subscription enabledSubscription_;
};

std::unique_ptr<RemoteService> makeBluezRemote(RunContext& context, const std::string&)
{
    return std::make_unique<BluezRemote>(context);
}

// --- --events --------------------------------------------------------------------------------------

// The desktop's poster of one kind (or the simulated one for `sim`), with its permission offers.
class DesktopEvents final : public EventsService {
public:
    DesktopEvents(RunContext& context, EventsOption option)
        : context_(context)
        , desktop_(context.desktop)
    {
        desktop_.useEvents(option);
    }

    EventPorts ports() override
    {
        if (LinuxEventPoster* poster = desktop_.eventPoster()) return {*poster, *desktop_.permissions()};
        sim::SimulatedMachine& machine = context_.simulated();
        return {machine.poster, machine.permissions};
    }
    ServiceNote note() const override
    {
        return {texts::eventsEvent, desktop_.eventsLogText(), desktop_.eventsWarning()};
    }
    void started(AppDelegate& delegate, double) override
    {
        desktop_.onEventWarning
            = [&delegate](const std::string& message) { logRow(delegate, texts::eventsEvent, message, true); };
        desktop_.onRuleInstallFinished = [&delegate](bool installed, const std::string& message) {
            logRow(delegate, texts::ruleEvent, installed ? std::string(texts::ruleInstalled) : message, !installed);
        };
    }
    // After the application's own shutdown: whatever the poster still holds is let go.
    void stopping() override
    {
        desktop_.stopEvents();
        desktop_.onEventWarning = nullptr;
        desktop_.onRuleInstallFinished = nullptr;
    }

private:
    RunContext& context_;
    LinuxDesktop& desktop_;
};

template <EventsOption option> std::unique_ptr<EventsService> makeDesktopEvents(RunContext& context, const std::string&)
{
    return std::make_unique<DesktopEvents>(context, option);
}

// --- --audio ---------------------------------------------------------------------------------------

// The simulated machine's audio system with its desk's standard devices (a microphone, speakers,
// the virtual microphone, named as the sound server names them), in real time.
class SimulatedAudio final : public AudioService {
public:
    explicit SimulatedAudio(RunContext& context)
        : audio_(context.simulated().audio)
        , hints_(context.simulated().audioDeviceHints())
    {
        context.simulated().addStandardAudioDevices();
        // Nothing in a run reads back what was played; kept, it would grow for the whole run.
        audio_.setKeepsPlayedAudio(false);
    }

    AudioPorts ports() override { return {audio_, nullptr, hints_}; }
    ServiceNote note() const override { return {texts::audioEvent, std::string(texts::audioSimulated)}; }
    void started(AppDelegate&, double) override { }
    void stopping() override { }

private:
    SimAudioSystem& audio_;
    AudioDeviceHints hints_;
};

std::unique_ptr<AudioService> makeSimulatedAudio(RunContext& context, const std::string&)
{
    return std::make_unique<SimulatedAudio>(context);
}

// The desktop's sound server (PulseAudio, or PipeWire's Pulse server): its devices, the virtual
// microphone made for the run and removed at its end, and its installation as a drop-in. `auto`
// falls back to the simulated audio when no server answers, and says so in the signal log.
class DesktopAudio final : public AudioService {
public:
    DesktopAudio(RunContext& context, AudioOption option)
        : made_(makeAudioBackend(option, context.queue, pulseAudioSettingsFromEnvironment()))
    {
        if (!made_.audio) {
            simulated_ = &context.simulated().audio;
            simulatedHints_ = context.simulated().audioDeviceHints();
            context.simulated().addStandardAudioDevices();
            simulated_->setKeepsPlayedAudio(false);
        }
    }

    AudioPorts ports() override
    {
        if (made_.audio) return {made_.audio->system(), &made_.audio->installation(), AudioDeviceHints::linuxDesktop()};
        return {*simulated_, nullptr, simulatedHints_};
    }
    ServiceNote note() const override { return {texts::audioEvent, made_.logText, made_.warning}; }
    void started(AppDelegate& delegate, double) override
    {
        if (!made_.audio) return;
        AppDelegate* owner = &delegate;
        made_.audio->onRow = [owner](const AudioBackendRow& row) {
            owner->appendLog(SignalChannel::system, row.code, "", row.event, row.summary, row.warning);
        };
    }
    // The virtual microphone itself goes with this service, after the application let go of it.
    void stopping() override
    {
        if (made_.audio) made_.audio->onRow = nullptr;
    }

private:
    MadeAudioBackend made_;
    // The fallback when no sound server answers, and the names its devices go by.
    SimAudioSystem* simulated_ = nullptr;
    AudioDeviceHints simulatedHints_;
};

template <AudioOption option> std::unique_ptr<AudioService> makeDesktopAudio(RunContext& context, const std::string&)
{
    return std::make_unique<DesktopAudio>(context, option);
}

// --- The switches' tables ----------------------------------------------------------------------

// clang-format off
constexpr std::array<ServiceChoice<RemoteService>, 4> remoteTable{{
    {"bluez", false, makeBluezRemote},
    {"none", false, makeNoRemote},
    {"demo", false, makeDemoRemote},
    {"scenario", true, makeScenarioRemote, checkScenarioRemote},
}};

constexpr std::array<ServiceChoice<EventsService>, 4> eventsTable{{
    {"auto", false, makeDesktopEvents<EventsOption::automatic>},
    {"uinput", false, makeDesktopEvents<EventsOption::uinput>},
    {"x11", false, makeDesktopEvents<EventsOption::x11>},
    {"sim", false, makeDesktopEvents<EventsOption::sim>},
}};

constexpr std::array<ServiceChoice<AudioService>, 3> audioTable{{
    {"auto", false, makeDesktopAudio<AudioOption::automatic>},
    {"pulse", false, makeDesktopAudio<AudioOption::pulse>},
    {"sim", false, makeSimulatedAudio},
}};
// clang-format on

} // namespace

std::span<const ServiceChoice<RemoteService>> remoteChoices()
{
    return remoteTable;
}

std::span<const ServiceChoice<EventsService>> eventsChoices()
{
    return eventsTable;
}

std::span<const ServiceChoice<AudioService>> audioChoices()
{
    return audioTable;
}

void checkServiceSwitches(const std::string& remote, const std::string& events, const std::string& audio)
{
    const auto check = [](const auto& chosen) {
        if (chosen.choice->check) chosen.choice->check(chosen.argument);
    };
    check(chooseService(remoteChoices(), "--remote", remote));
    check(chooseService(eventsChoices(), "--events", events));
    check(chooseService(audioChoices(), "--audio", audio));
}

} // namespace tovaro::run
