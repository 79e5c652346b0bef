#pragma once

#include "app/run/DesktopMachine.h"
#include "app/sim/SimulatedMachine.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tovaro {
class AppDelegate;
class LinuxDesktop;
class MainQueue;
} // namespace tovaro

namespace tovaro::sim {
class ApplicationTranscriber;
}

namespace tovaro::run {

// What the services of a run are built on: the main queue, the desktop's real services, the
// transcript when one is written, and the simulated machine whose parts serve the switches that
// ask for a simulation (`--remote demo|scenario:|none`, `--events sim`, `--audio sim`, or `auto`
// with nothing real to take). The machine is made only at the first such request: a run of real
// services has none. Everything outlives the services.
class RunContext {
public:
    RunContext(MainQueue& queue, LinuxDesktop& desktop, std::function<void()> requestQuit)
        : queue(queue)
        , desktop(desktop)
        , requestQuit(std::move(requestQuit))
    {
    }
    RunContext(const RunContext&) = delete;
    RunContext& operator=(const RunContext&) = delete;

    MainQueue& queue;
    LinuxDesktop& desktop;
    sim::ApplicationTranscriber* transcriber = nullptr;
    // Ends the run as a quit does (a scenario's end).
    std::function<void()> requestQuit;

    sim::SimulatedMachine& simulated()
    {
        if (!simulated_) simulated_.emplace(queue);
        return *simulated_;
    }
    bool hasSimulated() const { return simulated_.has_value(); }

private:
    std::optional<sim::SimulatedMachine> simulated_;
};

// A line for the signal log: which backend serves the service, or what is wrong with it.
struct ServiceNote {
    std::string_view event;
    std::string summary;
    bool warning = false;
};

// One platform service of the run as a switch chose it: what it does once the application runs,
// and what it lets go of before the application ends. Each kind of service hands over its whole
// set of ports (RemotePorts, EventPorts, AudioPorts), so the machine cannot be built without them.
class RunService {
public:
    virtual ~RunService() = default;
    virtual ServiceNote note() const = 0;
    // `origin` is the queue time the run started at.
    virtual void started(AppDelegate& delegate, double origin) = 0;
    virtual void stopping() = 0;
};

class RemoteService : public RunService {
public:
    virtual RemotePorts ports() = 0;
};

class EventsService : public RunService {
public:
    virtual EventPorts ports() = 0;
};

class AudioService : public RunService {
public:
    virtual AudioPorts ports() = 0;
};

// One value of a service switch. A choice with an argument is written "name:argument".
template <class Service> struct ServiceChoice {
    std::string_view name;
    bool takesArgument;
    std::unique_ptr<Service> (*make)(RunContext& context, const std::string& argument);
    // Checks the argument before anything starts (a file that must be read); may be null. Throws
    // std::invalid_argument with the message for the person.
    void (*check)(const std::string& argument) = nullptr;
};

// The values of --remote, --events and --audio, one row per backend.
std::span<const ServiceChoice<RemoteService>> remoteChoices();
std::span<const ServiceChoice<EventsService>> eventsChoices();
std::span<const ServiceChoice<AudioService>> audioChoices();

// The row of `choices` that `value` names, with its argument. Throws std::invalid_argument
// naming the values the switch takes.
template <class Service> struct ChosenService {
    const ServiceChoice<Service>* choice;
    std::string argument;
};

template <class Service>
ChosenService<Service> chooseService(
    std::span<const ServiceChoice<Service>> choices, std::string_view switchName, const std::string& value)
{
    const size_t colon = value.find(':');
    const std::string name = value.substr(0, colon);
    for (const auto& choice : choices) {
        if (choice.name != name) continue;
        if (choice.takesArgument && colon != std::string::npos && colon + 1 < value.size())
            return {&choice, value.substr(colon + 1)};
        if (!choice.takesArgument && colon == std::string::npos) return {&choice, {}};
    }
    std::string known;
    for (const auto& choice : choices)
        known += (known.empty() ? "" : "|") + std::string(choice.name) + (choice.takesArgument ? ":FILE" : "");
    throw std::invalid_argument(std::string(switchName) + " is " + known + ", not '" + value + "'");
}

// Chooses the backends of the three switches and checks their arguments, starting nothing.
// Throws std::invalid_argument for the first that is wrong.
void checkServiceSwitches(const std::string& remote, const std::string& events, const std::string& audio);

} // namespace tovaro::run
