/*
 * Holds the ports a Linux desktop run is built with and flattens them into the AppEnvironment the
 * application is constructed from. The constructor stores the port groups and combines the
 * remote's and the event poster's permissions into one CombinedPermissions. environment() fills
 * each AppEnvironment field from these stored groups, turning each Given port into a pointer that
 * may be null.
 */
#include "app/run/DesktopMachine.h"

namespace tovaro::run {

// permissions_ is initialized from remote_ and events_. This works because those members are
// declared before it, so they are already set when it is constructed.
DesktopMachine::DesktopMachine(MainQueue& queue, RemotePorts remote, EventPorts events, AudioPorts audio,
    DesktopServices desktop, DesktopFiles files)
    : queue_(queue)
    , remote_(remote)
    , events_(events)
    , audio_(audio)
    , desktop_(desktop)
    , files_(std::move(files))
    , permissions_(remote_.permissions, events_.permissions)
{
}

// Each call builds a new AppEnvironment from the same stored ports. The desktop flavour, the
// absent log tool and the empty Bluetooth profile paths are fixed here rather than taken from the
// constructor's arguments.
AppEnvironment DesktopMachine::environment()
{
    return AppEnvironment{
        .mainQueue = queue_,
        .eventPoster = events_.eventPoster,
        .keyEventMonitor = desktop_.keyEventMonitor,
        .processLauncher = desktop_.processLauncher,
        .workspace = desktop_.workspace,
        .hidSystem = remote_.hidSystem,
        .powerSources = remote_.powerSources,
        .powerStatusTool = remote_.powerStatusTool,
        .bluetooth = remote_.bluetooth,
        .audioSystem = audio_.audioSystem,
        .userDefaults = desktop_.userDefaults,
        .loginItem = desktop_.loginItem,
        .wallClock = desktop_.wallClock,
        .permissions = permissions_,
        .desktopFlavour = DesktopFlavour::linuxDesktop,
        .audioDeviceHints = audio_.deviceHints,
        .privilegedShell = desktop_.privilegedShell.get(),
        .filePanels = &desktop_.filePanels,
        .configFile = files_.configFile,
        .logToolPath = std::nullopt,
        .bluetoothProfilePaths = {},
        .bundlePath = files_.executable,
        .arguments = files_.arguments,
        .relaunchArguments = files_.relaunchArguments,
        .virtualMicInstallation = audio_.virtualMicInstallation.get(),
    };
}

} // namespace tovaro::run
