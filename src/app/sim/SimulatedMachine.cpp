/*
 * Builds a simulated machine: its home folder and configuration file are settled first, then every
 * simulated service is created on the caller's queue. environment() assembles an AppEnvironment
 * from those services, letting each non-null override take a port's place, and fills the paths,
 * hints and virtual-microphone installation that depend on desktop_. A home the machine created
 * itself is deleted with it, while a home given by the caller is kept.
 */
#include "app/sim/SimulatedMachine.h"

#include "core/MainQueue.h"
#include "model/ConfigStore.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace tovaro::sim {

namespace fs = std::filesystem;

namespace {

fs::path makeScratchHome()
{
    // mkdtemp replaces the trailing XXXXXX in the buffer with a unique suffix and creates that
    // directory, so the returned pattern is the created path; a failure throws and the machine is
    // never built.
    std::string pattern = (fs::temp_directory_path() / "tovaro-sim-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary home folder");
    return pattern;
}

fs::path prepareHome(const std::optional<fs::path>& given)
{
    if (!given) return makeScratchHome();
    // Errors are ignored: an existing folder is fine, and an unusable one is not reported here.
    std::error_code ignored;
    fs::create_directories(*given, ignored);
    return *given;
}

fs::path prepareConfigFile(const std::optional<fs::path>& given, const fs::path& home, DesktopFlavour desktop)
{
    // A given configuration file is used as it is, with nothing prepared for it.
    if (given) return *given;
    // The rules the application follows on that desktop, applied to the machine's own home: the
    // XDG_CONFIG_HOME of the process running the simulation belongs to another machine.
    ConfigStore::Location location = desktop == DesktopFlavour::macOS ? ConfigStore::macOSLocation(home)
                                                                      : ConfigStore::xdgLocation(home, std::nullopt);
    // Runs while the machine is being built, so the location is prepared before any delegate built
    // on the machine reads the file.
    ConfigStore::prepare(location);
    return location.file;
}

// A non-null override wins, otherwise the machine's own service; the reference points into that
// object, so whichever is chosen must outlive the environment.
template <class Port> Port& either(Port* override, Port& own)
{
    return override ? *override : own;
}

} // namespace

SimulatedMachine::SimulatedMachine(MainQueue& queue, Options options)
    : mainQueue_(queue)
    , desktop_(options.desktop)
    , ownsHome_(!options.home)
    , home_(prepareHome(options.home))
    , configFile_(prepareConfigFile(options.configFile, home_, desktop_))
    , arguments_(std::move(options.arguments))
    , poster(queue.clock())
    , workspace(home_.string())
    , hid(queue)
    , power(queue)
    , bluetooth(queue)
    , audio(&queue)
    , wallClock(queue.clock(), options.wallClockStart)
    , shell(queue)
    , virtualMic(queue)
{
}

SimulatedMachine::~SimulatedMachine()
{
    // Only a scratch home is removed; errors are swallowed so the destructor does not throw.
    if (ownsHome_) {
        std::error_code ignored;
        fs::remove_all(home_, ignored);
    }
}

std::vector<fs::path> SimulatedMachine::bluetoothProfilePaths() const
{
    // A Linux desktop gets an empty list.
    if (desktop_ != DesktopFlavour::macOS) return {};
    return {home_ / "Library/Preferences/Logging/Subsystems/com.apple.bluetooth.plist",
        home_ / "Library/Managed Preferences/com.apple.system.logging.plist"};
}

fs::path SimulatedMachine::programPath() const
{
    return desktop_ == DesktopFlavour::macOS ? macOSBundlePath : linuxProgramPath;
}

AudioDeviceHints SimulatedMachine::audioDeviceHints() const
{
    return desktop_ == DesktopFlavour::macOS ? AudioDeviceHints::macOS() : AudioDeviceHints::linuxDesktop();
}

SimAudioSystem::StandardDevices SimulatedMachine::addStandardAudioDevices()
{
    if (desktop_ == DesktopFlavour::macOS) return audio.addStandardDevices();
    // On a Linux desktop the virtual microphone is marked installed before the sound server's
    // devices are added.
    virtualMic.setInstalled(true);
    return audio.addSoundServerDevices();
}

AppEnvironment SimulatedMachine::environment(const Overrides& overrides)
{
    // privilegedShell is always null here, so the shell is never offered; both powerSources and
    // powerStatusTool fall back to the same power object; virtualMicInstallation is offered only
    // on a Linux desktop.
    return AppEnvironment{
        .mainQueue = mainQueue_,
        .eventPoster = either<EventPoster>(overrides.eventPoster, poster),
        .keyEventMonitor = either<KeyEventMonitor>(overrides.keyEventMonitor, keyEvents),
        .processLauncher = either<ProcessLauncher>(overrides.processLauncher, launcher),
        .workspace = either<Workspace>(overrides.workspace, workspace),
        .hidSystem = either<HidSystem>(overrides.hidSystem, hid),
        .powerSources = either<PowerSources>(overrides.powerSources, power),
        .powerStatusTool = either<PowerStatusTool>(overrides.powerStatusTool, power),
        .bluetooth = either<BleCentralFactory>(overrides.bluetooth, bluetooth),
        .audioSystem = either<AudioSystem>(overrides.audioSystem, audio),
        .userDefaults = either<UserDefaults>(overrides.userDefaults, defaults),
        .loginItem = either<LoginItem>(overrides.loginItem, loginItem),
        .wallClock = either<WallClock>(overrides.wallClock, wallClock),
        .permissions = either<Permissions>(overrides.permissions, permissions),
        .desktopFlavour = desktop_,
        .audioDeviceHints = audioDeviceHints(),
        .privilegedShell = nullptr,
        .filePanels = &panels,
        .configFile = configFile_,
        .logToolPath = std::nullopt,
        .bluetoothProfilePaths = bluetoothProfilePaths(),
        .bundlePath = programPath(),
        .arguments = arguments_,
        .relaunchArguments = {},
        .virtualMicInstallation = desktop_ == DesktopFlavour::macOS ? nullptr : &virtualMic,
    };
}

} // namespace tovaro::sim
