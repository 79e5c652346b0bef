#pragma once

#include "app/sim/SimulatedMachine.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tovaro {
class AppDelegate;
class LinuxDesktop;
class MainQueue;
class Permissions;
class VirtualMicInstallation;
} // namespace tovaro

namespace tovaro::sim {
class ApplicationTranscriber;
}

namespace tovaro::run {

// What the services of a run are built on: the main queue, the simulated machine whose ports
// stand in wherever no real backend is chosen, the desktop's real services, and the transcript
// when one is written. Everything outlives the services.
struct RunContext {
    MainQueue& queue;
    sim::SimulatedMachine& machine;
    LinuxDesktop& desktop;
    sim::ApplicationTranscriber* transcriber = nullptr;
    // Ends the run as a quit does (a scenario's end).
    std::function<void()> requestQuit;
};

// The ports the chosen services put in place of the simulated machine's (each one left empty is
// the machine's own).
struct RunPorts {
    sim::PortOverrides ports;
    // The Bluetooth and input-monitoring side, and the accessibility and event-posting side.
    Permissions* remotePermissions = nullptr;
    Permissions* eventPermissions = nullptr;
    // Where the virtual microphone is installed for the sound server; none with simulated audio.
    VirtualMicInstallation* virtualMicInstallation = nullptr;
    // The device names of the sound server's desk; absent: the simulated machine's.
    std::optional<AudioDeviceHints> audioDeviceHints;
};

// A line for the signal log: which backend serves the service, or what is wrong with it.
struct ServiceNote {
    std::string_view event;
    std::string summary;
    bool warning = false;
};

// One platform service of the run as a switch chose it: the ports it puts in place, what it does
// once the application runs, and what it lets go of before the application ends.
class RunService {
public:
    virtual ~RunService() = default;
    virtual void provide(RunPorts& ports) = 0;
    virtual ServiceNote note() const = 0;
    // `origin` is the queue time the run started at.
    virtual void started(AppDelegate& delegate, double origin) = 0;
    virtual void stopping() = 0;
};

// One value of a service switch. A choice with an argument is written "name:argument".
struct ServiceChoice {
    std::string_view name;
    bool takesArgument;
    std::unique_ptr<RunService> (*make)(RunContext& context, const std::string& argument);
    // Checks the argument before anything starts (a file that must be read); may be null. Throws
    // std::invalid_argument with the message for the person.
    void (*check)(const std::string& argument) = nullptr;
};

// The values of --remote, --events and --audio, one row per backend.
std::span<const ServiceChoice> remoteChoices();
std::span<const ServiceChoice> eventsChoices();
std::span<const ServiceChoice> audioChoices();

// The row of `choices` that `value` names, with its argument. Throws std::invalid_argument
// naming the values the switch takes.
struct ChosenService {
    const ServiceChoice* choice;
    std::string argument;
};
ChosenService chooseService(
    std::span<const ServiceChoice> choices, std::string_view switchName, const std::string& value);

// Chooses the backends of the three switches and checks their arguments, starting nothing.
// Throws std::invalid_argument for the first that is wrong.
void checkServiceSwitches(const std::string& remote, const std::string& events, const std::string& audio);

} // namespace tovaro::run
