#pragma once

#include "app/AppEnvironment.h"
#include "platform/WallClock.h"
#include "platform/sim/SimAudioSystem.h"
#include "platform/sim/SimBluetooth.h"
#include "platform/sim/SimEventPoster.h"
#include "platform/sim/SimFilePanels.h"
#include "platform/sim/SimHidBus.h"
#include "platform/sim/SimKeyEventMonitor.h"
#include "platform/sim/SimLoginItem.h"
#include "platform/sim/SimPermissions.h"
#include "platform/sim/SimPowerSources.h"
#include "platform/sim/SimPrivilegedShell.h"
#include "platform/sim/SimProcessLauncher.h"
#include "platform/sim/SimUserDefaults.h"
#include "platform/sim/SimVirtualMicInstallation.h"
#include "platform/sim/SimWallClock.h"
#include "platform/sim/SimWorkspace.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tovaro {
class MainQueue;
}

namespace tovaro::sim {

// What differs between simulated machines.
struct SimulatedMachineOptions {
    // The machine's home folder (configuration, preferences); absent: a fresh temporary folder
    // that goes with the machine.
    std::optional<std::filesystem::path> home = std::nullopt;
    // The configuration file; absent: the standard place inside the home folder.
    std::optional<std::filesystem::path> configFile = std::nullopt;
    // Command-line switches the application sees.
    std::vector<std::string> arguments = {};
    // The calendar time when the machine starts: fixed, so that every run sees the same dates.
    WallTime wallClockStart
        = std::chrono::sys_days{std::chrono::year{2026} / std::chrono::January / 5} + std::chrono::hours{9};
    // Whose desktop the machine is: where the configuration lives, what the program is, how the
    // sound system names its devices and whose conventions the desktop actions follow. A Linux
    // desktop, as the application runs on; a Mac where a test or a transcript is about a Mac.
    DesktopFlavour desktop = DesktopFlavour::linuxDesktop;
};

// Ports that take the place of the machine's own in one environment, for instance a real event
// poster in a run on the desktop, or a probe that watches the HID system. Each one left empty is
// the machine's own; the caller keeps a given port alive as long as the delegate.
struct PortOverrides {
    EventPoster* eventPoster = nullptr;
    KeyEventMonitor* keyEventMonitor = nullptr;
    ProcessLauncher* processLauncher = nullptr;
    Workspace* workspace = nullptr;
    HidSystem* hidSystem = nullptr;
    PowerSources* powerSources = nullptr;
    PowerStatusTool* powerStatusTool = nullptr;
    BleCentralFactory* bluetooth = nullptr;
    AudioSystem* audioSystem = nullptr;
    UserDefaults* userDefaults = nullptr;
    LoginItem* loginItem = nullptr;
    WallClock* wallClock = nullptr;
    Permissions* permissions = nullptr;
};

// A simulated machine, a Linux desktop or a Mac (Options::desktop): every platform service the
// application core uses, each the recording simulation of platform/sim, all on one main queue,
// and the folders of the application's files as that desktop has them. environment() is what a
// delegate is built with.
//
// The queue is the caller's: on a ManualMainQueue the machine lives in virtual time, on a real
// main queue in real time. It must outlive the machine, and the machine every delegate built on
// it. No remote is attached and no audio device is present until the caller adds them.
//
// Main queue only, except where a service says otherwise.
class SimulatedMachine {
public:
    using Options = SimulatedMachineOptions;
    using Overrides = PortOverrides;

    // What the delegate is told it runs from (nothing is there): the application bundle on a
    // Mac, the installed program on a Linux desktop.
    static constexpr const char* macOSBundlePath = "/Applications/Tovaro.app";
    static constexpr const char* linuxProgramPath = "/usr/bin/tovaro";

    explicit SimulatedMachine(MainQueue& queue, Options options = {});
    ~SimulatedMachine();
    SimulatedMachine(const SimulatedMachine&) = delete;
    SimulatedMachine& operator=(const SimulatedMachine&) = delete;

    // The services, files and arguments of a delegate on this machine, with `overrides` in the
    // place of the machine's own ports, and the desktop's conventions. There is no administrator
    // shell unless the caller sets one (a driver installation on a Mac then fails as on a
    // platform without one; a Linux desktop installs the virtual microphone at user level); the
    // file panels are the machine's; no unified-log tool runs. The plain fields may be changed
    // before use.
    AppEnvironment environment(const Overrides& overrides = {});

    MainQueue& mainQueue() const { return mainQueue_; }
    DesktopFlavour desktop() const { return desktop_; }
    const std::filesystem::path& home() const { return home_; }
    const std::filesystem::path& configFile() const { return configFile_; }
    // Where the two managed-preference files of Bluetooth logging would be, inside the home; none
    // on a Linux desktop, which has no such profile.
    std::vector<std::filesystem::path> bluetoothProfilePaths() const;
    // macOSBundlePath or linuxProgramPath.
    std::filesystem::path programPath() const;
    // The names the desktop's loopback devices and favourite microphones go by.
    AudioDeviceHints audioDeviceHints() const;
    // Plugs in the desk's usual audio devices, as its sound system names them: a Mac's
    // (SimAudioSystem::addStandardDevices) or a sound server's (addSoundServerDevices), the
    // virtual microphone among them. On a Linux desktop the virtual microphone's installation
    // then says it is installed, as the drop-in that makes the device would be.
    SimAudioSystem::StandardDevices addStandardAudioDevices();

private:
    // Declared before the services: they are built from these.
    MainQueue& mainQueue_;
    DesktopFlavour desktop_;
    bool ownsHome_;
    std::filesystem::path home_;
    std::filesystem::path configFile_;
    std::vector<std::string> arguments_;

public:
    SimEventPoster poster;
    SimKeyEventMonitor keyEvents;
    SimProcessLauncher launcher;
    SimWorkspace workspace;
    SimHidBus hid;
    // Both the power sources and the power-status tool.
    SimPowerSources power;
    SimBluetooth bluetooth;
    SimAudioSystem audio;
    SimUserDefaults defaults;
    SimLoginItem loginItem;
    SimWallClock wallClock;
    SimPermissions permissions;
    SimFilePanels panels;
    // Records commands and answers as told; offered to a delegate only when a caller sets it.
    SimPrivilegedShell shell;
    // The virtual microphone's user-level installation (the sound server's drop-in): offered to
    // a delegate on a Linux desktop only; a Mac installs the driver through the shell.
    SimVirtualMicInstallation virtualMic;
};

} // namespace tovaro::sim
