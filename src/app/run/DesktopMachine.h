#pragma once

#include "app/AppEnvironment.h"
#include "platform/CombinedPermissions.h"
#include "voice/AudioDeviceHints.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tovaro::run {

// A port that a machine may lack, which whoever builds the machine must still name: nullptr says
// "there is none here". There is no default, so leaving one out does not compile.
template <class Port> class Given {
public:
    Given(Port* port)
        : port_(port)
    {
    }
    Port* get() const { return port_; }

private:
    Port* port_;
};

// What serves the remote: its buttons, voice service and battery, and its side of the permissions
// (the Bluetooth state, access to the remote's input).
struct RemotePorts {
    HidSystem& hidSystem;
    BleCentralFactory& bluetooth;
    PowerSources& powerSources;
    PowerStatusTool& powerStatusTool;
    Permissions& permissions;
};

// What posts the synthetic events, and its side of the permissions (the event-posting request).
struct EventPorts {
    EventPoster& eventPoster;
    Permissions& permissions;
};

// The sound system, where its virtual microphone is installed (none for a simulation), and the
// names of the devices on its desk.
struct AudioPorts {
    AudioSystem& audioSystem;
    Given<VirtualMicInstallation> virtualMicInstallation;
    AudioDeviceHints deviceHints;
};

// The desktop's own services and dialogs.
struct DesktopServices {
    KeyEventMonitor& keyEventMonitor;
    ProcessLauncher& processLauncher;
    Workspace& workspace;
    UserDefaults& userDefaults;
    LoginItem& loginItem;
    WallClock& wallClock;
    FilePanels& filePanels;
    // Runs installations with administrator rights for the application core.
    Given<PrivilegedShell> privilegedShell;
};

// Where the application's files are and how it was started.
struct DesktopFiles {
    // The configuration file; absent: the standard place.
    std::optional<std::filesystem::path> configFile;
    // The program itself (autostart, restart).
    std::filesystem::path executable;
    std::vector<std::string> arguments;
    // What a restarted instance is started with besides the reopened window.
    std::vector<std::string> relaunchArguments;
};

// The machine of a run on the Linux desktop: every port is given to the constructor by the
// services the switches chose and by the desktop itself, so a port that nobody provides is a
// compile error rather than a simulated answer. environment() is what the delegate is built with:
// the Linux desktop's conventions, no unified-log tool and no logging profile.
//
// Everything given must outlive the machine, and the machine the delegate. Main queue only.
class DesktopMachine {
public:
    DesktopMachine(MainQueue& queue, RemotePorts remote, EventPorts events, AudioPorts audio, DesktopServices desktop,
        DesktopFiles files);
    DesktopMachine(const DesktopMachine&) = delete;
    DesktopMachine& operator=(const DesktopMachine&) = delete;

    AppEnvironment environment();

    const RemotePorts& remote() const { return remote_; }
    const EventPorts& events() const { return events_; }
    const AudioPorts& audio() const { return audio_; }
    const DesktopServices& desktop() const { return desktop_; }

private:
    MainQueue& queue_;
    RemotePorts remote_;
    EventPorts events_;
    AudioPorts audio_;
    DesktopServices desktop_;
    DesktopFiles files_;
    // The Bluetooth and remote answers from the remote's side, the posting request from the poster's.
    CombinedPermissions permissions_;
};

} // namespace tovaro::run
