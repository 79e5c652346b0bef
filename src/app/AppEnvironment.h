#pragma once

#include "model/DesktopFlavour.h"
#include "voice/AudioDeviceHints.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tovaro {

class MainQueue;
class EventPoster;
class KeyEventMonitor;
class ProcessLauncher;
class Workspace;
class HidSystem;
class PowerSources;
class PowerStatusTool;
class BleCentralFactory;
class AudioSystem;
class UserDefaults;
class LoginItem;
class WallClock;
class Permissions;
class PrivilegedShell;
class FilePanels;
class VirtualMicInstallation;

// Everything the application core needs from the machine it runs on: the platform services
// (the real ones in the application, the simulated machine in tests and `tovaro simulate`)
// and the places of its files. The delegate keeps references; the owner of the environment
// keeps every service alive for as long as the delegate exists.
struct AppEnvironment {
    MainQueue& mainQueue;
    EventPoster& eventPoster;
    KeyEventMonitor& keyEventMonitor;
    ProcessLauncher& processLauncher;
    Workspace& workspace;
    HidSystem& hidSystem;
    PowerSources& powerSources;
    PowerStatusTool& powerStatusTool;
    BleCentralFactory& bluetooth;
    AudioSystem& audioSystem;
    UserDefaults& userDefaults;
    LoginItem& loginItem;
    WallClock& wallClock;
    Permissions& permissions;
    // Whose conventions the desktop actions and their labels follow: the Linux desktop's for the
    // application running on one, the simulated machine's own desktop in a simulation.
    DesktopFlavour desktopFlavour = DesktopFlavour::macOS;
    // The names of the loopback devices and favourite microphones of the desk the audio system
    // belongs to: a Mac's, or the Linux desktop's for its sound server.
    AudioDeviceHints audioDeviceHints = AudioDeviceHints::macOS();
    // Runs the driver installation with administrator rights; absent where the platform has
    // no such service.
    PrivilegedShell* privilegedShell = nullptr;
    // The open and save panels of configuration import and export; absent where there is no
    // user to ask (both actions then do nothing).
    FilePanels* filePanels = nullptr;

    // The configuration file; absent means the store's default location.
    std::optional<std::filesystem::path> configFile;
    // The unified-log tool the log stream monitor runs; absent where the platform has none
    // (the log channel is then not started).
    std::optional<std::string> logToolPath;
    // The two managed-preference files the logging-profile detector reads.
    std::vector<std::filesystem::path> bluetoothProfilePaths;
    // The application bundle (relaunch, bundled resources such as the logging profile and the
    // driver bundle).
    std::filesystem::path bundlePath;
    // The command-line arguments after the program name.
    std::vector<std::string> arguments;
    // What a restarted instance is started with on a Linux desktop besides the reopened window:
    // the services this one was started with.
    std::vector<std::string> relaunchArguments;
    // Where the virtual microphone is installed at user level (Linux: the sound server's drop-in);
    // installing the driver and its installed state use it. Absent on macOS: the driver bundle.
    VirtualMicInstallation* virtualMicInstallation = nullptr;
};

} // namespace tovaro
