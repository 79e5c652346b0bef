/*
 * Checks that a SimulatedMachine, built on a caller's ManualMainQueue, hands out an AppEnvironment
 * whose ports are the machine's own simulated services. The options it takes include home,
 * arguments, desktop, config file and calendar start. Two helper tables, ports and ownPorts, list
 * the same fourteen port names in the same order, so whole environments can be compared with one
 * equality, and the override test indexes both tables by that shared order. Further cases cover
 * how the desktop flavour picks paths and audio device names, how one PortOverrides entry swaps in
 * exactly one port, which homes are deleted with the machine, and how both clocks follow the
 * queue.
 */
#include "app/sim/SimulatedMachine.h"

#include "core/ManualMainQueue.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tovaro;
using namespace tovaro::sim;
namespace fs = std::filesystem;

namespace {

// Where each port of an environment points, by name, for comparing two environments port by port.
std::vector<std::pair<std::string, const void*>> ports(const AppEnvironment& e)
{
    // The addresses of the environment's port members are compared, not the objects they refer to.
    // The entries must stay in the same order as in ownPorts, because the override test pairs rows
    // by index.
    return {{"mainQueue", &e.mainQueue}, {"eventPoster", &e.eventPoster}, {"keyEventMonitor", &e.keyEventMonitor},
        {"processLauncher", &e.processLauncher}, {"workspace", &e.workspace}, {"hidSystem", &e.hidSystem},
        {"powerSources", &e.powerSources}, {"powerStatusTool", &e.powerStatusTool}, {"bluetooth", &e.bluetooth},
        {"audioSystem", &e.audioSystem}, {"userDefaults", &e.userDefaults}, {"loginItem", &e.loginItem},
        {"wallClock", &e.wallClock}, {"permissions", &e.permissions}};
}

// The same table built from a machine's own services, each seen as the port it stands for.
std::vector<std::pair<std::string, const void*>> ownPorts(SimulatedMachine& m)
{
    // Each static_cast picks the base-class subobject, so its address equals the port pointer the
    // environment holds even when one service implements several ports. m.power appears twice
    // because it stands for both powerSources and powerStatusTool.
    return {{"mainQueue", &m.mainQueue()}, {"eventPoster", &static_cast<EventPoster&>(m.poster)},
        {"keyEventMonitor", &static_cast<KeyEventMonitor&>(m.keyEvents)},
        {"processLauncher", &static_cast<ProcessLauncher&>(m.launcher)},
        {"workspace", &static_cast<Workspace&>(m.workspace)}, {"hidSystem", &static_cast<HidSystem&>(m.hid)},
        {"powerSources", &static_cast<PowerSources&>(m.power)},
        {"powerStatusTool", &static_cast<PowerStatusTool&>(m.power)},
        {"bluetooth", &static_cast<BleCentralFactory&>(m.bluetooth)},
        {"audioSystem", &static_cast<AudioSystem&>(m.audio)}, {"userDefaults", &static_cast<UserDefaults&>(m.defaults)},
        {"loginItem", &static_cast<LoginItem&>(m.loginItem)}, {"wallClock", &static_cast<WallClock&>(m.wallClock)},
        {"permissions", &static_cast<Permissions&>(m.permissions)}};
}

} // namespace

TEST(SimulatedMachine, TheEnvironmentIsTheMachinesOwnPortsAndFiles)
{
    test::TempDir dir;
    ManualMainQueue queue;
    // The home is a subfolder of the temporary directory that does not exist yet; the machine's
    // workspace must report exactly that path as its home directory.
    SimulatedMachine machine(queue, {.home = dir / "home", .arguments = {"--open-settings"}});
    const AppEnvironment env = machine.environment();

    EXPECT_EQ(ports(env), ownPorts(machine));
    EXPECT_EQ(env.filePanels, &machine.panels);
    // The machine supplies neither an administrator shell nor a log tool path, so both stay empty
    // in its environment.
    EXPECT_EQ(env.privilegedShell, nullptr);
    EXPECT_EQ(env.logToolPath, std::nullopt);
    // The configuration file's folder already exists right after construction, before anything has
    // been saved.
    EXPECT_TRUE(fs::is_directory(env.configFile->parent_path()));
    EXPECT_EQ(env.arguments, (std::vector<std::string>{"--open-settings"}));
    EXPECT_EQ(machine.workspace.homeDirectory(), (dir / "home").string());
}

// What the machine says about itself follows its desktop: a Linux desktop unless asked for a Mac.
TEST(SimulatedMachine, TheDesktopDecidesTheFilesTheProgramAndTheConventions)
{
    // Describes one desktop request. asked is what the options set, and empty leaves the default;
    // desktop is what the machine must report. The paths are relative to the home, so each
    // iteration can join them to its own temporary directory.
    struct Case {
        std::optional<DesktopFlavour> asked;
        DesktopFlavour desktop;
        fs::path configFile; // inside the home
        std::vector<fs::path> bluetoothProfiles; // inside the home
        fs::path program;
        AudioDeviceHints hints;
        bool userLevelVirtualMic;
    };
    // The first two rows show that asking for nothing and asking for Linux give identical results.
    // Only the macOS row has logging-preference profiles, and it is the only row without a
    // user-level virtual microphone installation.
    const std::vector<Case> cases{
        {std::nullopt, DesktopFlavour::linuxDesktop, ".config/Tovaro/mappings.json", {}, "/usr/bin/tovaro",
            AudioDeviceHints::linuxDesktop(), true},
        {DesktopFlavour::linuxDesktop, DesktopFlavour::linuxDesktop, ".config/Tovaro/mappings.json", {},
            "/usr/bin/tovaro", AudioDeviceHints::linuxDesktop(), true},
        {DesktopFlavour::macOS, DesktopFlavour::macOS, "Library/Application Support/Tovaro/mappings.json",
            {"Library/Preferences/Logging/Subsystems/com.apple.bluetooth.plist",
                "Library/Managed Preferences/com.apple.system.logging.plist"},
            "/Applications/Tovaro.app", AudioDeviceHints::macOS(), false},
    };
    for (const Case& c : cases) {
        // The label names only the resulting desktop, so both Linux rows print the same text in
        // failure messages.
        const std::string label = c.desktop == DesktopFlavour::macOS ? "macOS" : "Linux";
        test::TempDir dir;
        ManualMainQueue queue;
        // Each case gets its own temporary home and queue, so a folder created by one case cannot
        // make another case's directory check pass.
        SimulatedMachineOptions options{.home = dir.path()};
        // desktop is assigned only when the case asks for one, which leaves the options' default
        // in place for the row with nothing asked.
        if (c.asked) options.desktop = *c.asked;
        SimulatedMachine machine(queue, options);
        const AppEnvironment env = machine.environment();

        EXPECT_EQ(machine.desktop(), c.desktop) << label;
        EXPECT_EQ(env.desktopFlavour, c.desktop) << label;
        EXPECT_EQ(env.configFile, dir / c.configFile) << label;
        EXPECT_EQ(machine.configFile(), dir / c.configFile) << label;
        EXPECT_TRUE(fs::is_directory((dir / c.configFile).parent_path())) << label;
        std::vector<fs::path> profiles;
        for (const fs::path& profile : c.bluetoothProfiles) profiles.push_back(dir / profile);
        EXPECT_EQ(env.bluetoothProfilePaths, profiles) << label;
        EXPECT_EQ(env.bundlePath, c.program) << label;
        EXPECT_EQ(env.audioDeviceHints, c.hints) << label;
        // On Linux the environment points at the machine's own virtualMic object; on macOS it
        // holds null.
        EXPECT_EQ(env.virtualMicInstallation, c.userLevelVirtualMic ? &machine.virtualMic : nullptr) << label;
    }
}

// The desk's devices carry the names its sound system gives them: a Mac's Core Audio names, or
// the sound server's descriptions with its source and sink names as their ids.
TEST(SimulatedMachine, ItsStandardAudioDevicesAreNamedAsItsDesktopNamesThem)
{
    using Names = std::vector<std::pair<std::string, std::string>>;
    // Collects (id, description) pairs in the audio system's order, so the expectations also check
    // the order in which devices were added.
    auto inputs = [](const SimAudioSystem& audio) {
        Names names;
        for (const AudioDevice& device : audio.inputs()) names.emplace_back(device.id, device.description);
        return names;
    };
    ManualMainQueue queue;

    // Both machines share one queue, and neither is given a home, so each makes its own temporary
    // one.
    SimulatedMachine mac(queue, {.desktop = DesktopFlavour::macOS});
    mac.addStandardAudioDevices();
    EXPECT_EQ(inputs(mac.audio),
        (Names{{"BuiltInMicrophoneDevice", "MacBook Pro Microphone"},
            {"AppleUSBAudioEngine:Generic:USB Microphone:2100000:1", "USB Microphone"},
            {"~:AMS2_Aggregate:0", "Aggregate Device"}, {"com.vendrel.audio.virtual-mic.device", "Vendrel Remote Mic"},
            {"BlackHole2ch_UID", "BlackHole 2ch"}}));
    // On both desktops the default input is the first input listed.
    EXPECT_EQ(mac.audio.defaultInputName(), "MacBook Pro Microphone");

    // Default options give the Linux desktop, whose virtual microphone is not installed until the
    // standard devices are added.
    SimulatedMachine desktop(queue);
    EXPECT_FALSE(desktop.virtualMic.isInstalled());
    const auto ids = desktop.addStandardAudioDevices();
    EXPECT_EQ(inputs(desktop.audio),
        (Names{{"alsa_input.pci-0000_00_1f.3.analog-stereo", "Built-in Audio Analog Stereo"},
            {"alsa_input.usb-Generic_USB_Microphone-00.mono-fallback", "USB Microphone Mono"},
            {"com.vendrel.audio.virtual-mic.device", "Vendrel Remote Mic"}}));
    // Exactly two outputs are added, and only the first one's id is checked.
    ASSERT_EQ(desktop.audio.outputs().size(), 2u);
    EXPECT_EQ(desktop.audio.outputs()[0].id, "alsa_output.pci-0000_00_1f.3.analog-stereo");
    EXPECT_EQ(desktop.audio.defaultInputName(), "Built-in Audio Analog Stereo");
    // Device kinds that the Linux set does not include come back as SimAudioSystem::noDevice in
    // the returned ids.
    EXPECT_EQ(ids.blackHole2ch, SimAudioSystem::noDevice);
    EXPECT_EQ(ids.aggregateDevice, SimAudioSystem::noDevice);
    // The sound server made the virtual microphone from its installed drop-in.
    EXPECT_TRUE(desktop.virtualMic.isInstalled());
}

// Each given port takes the place of the machine's own, and only that one.
TEST(SimulatedMachine, AGivenPortReplacesOnlyTheMachinesOwn)
{
    ManualMainQueue queue;
    SimulatedMachine machine(queue);
    SimulatedMachine other(queue);
    // Both baselines are captured once, before any environment is built, and every case compares
    // against them.
    const auto own = ownPorts(machine);
    const auto others = ownPorts(other);

    using Set = void (*)(PortOverrides&, SimulatedMachine&);
    // There is one setter per overridable port. mainQueue has no entry, so its row is always
    // expected to be the machine's own.
    const std::vector<std::pair<std::string, Set>> cases{
        {"eventPoster", [](PortOverrides& o, SimulatedMachine& m) { o.eventPoster = &m.poster; }},
        {"keyEventMonitor", [](PortOverrides& o, SimulatedMachine& m) { o.keyEventMonitor = &m.keyEvents; }},
        {"processLauncher", [](PortOverrides& o, SimulatedMachine& m) { o.processLauncher = &m.launcher; }},
        {"workspace", [](PortOverrides& o, SimulatedMachine& m) { o.workspace = &m.workspace; }},
        {"hidSystem", [](PortOverrides& o, SimulatedMachine& m) { o.hidSystem = &m.hid; }},
        {"powerSources", [](PortOverrides& o, SimulatedMachine& m) { o.powerSources = &m.power; }},
        {"powerStatusTool", [](PortOverrides& o, SimulatedMachine& m) { o.powerStatusTool = &m.power; }},
        {"bluetooth", [](PortOverrides& o, SimulatedMachine& m) { o.bluetooth = &m.bluetooth; }},
        {"audioSystem", [](PortOverrides& o, SimulatedMachine& m) { o.audioSystem = &m.audio; }},
        {"userDefaults", [](PortOverrides& o, SimulatedMachine& m) { o.userDefaults = &m.defaults; }},
        {"loginItem", [](PortOverrides& o, SimulatedMachine& m) { o.loginItem = &m.loginItem; }},
        {"wallClock", [](PortOverrides& o, SimulatedMachine& m) { o.wallClock = &m.wallClock; }},
        {"permissions", [](PortOverrides& o, SimulatedMachine& m) { o.permissions = &m.permissions; }},
    };
    for (const auto& [name, set] : cases) {
        // A fresh PortOverrides in each round keeps earlier settings from leaking, so each round
        // overrides exactly one port.
        PortOverrides overrides;
        set(overrides, other);
        const auto got = ports(machine.environment(overrides));
        for (size_t i = 0; i < got.size(); ++i) {
            // Relies on ports and ownPorts sharing their order, so row i of got pairs with row i
            // of own or others. For example, overriding workspace expects row 4 to hold other's
            // workspace address and every other row to hold machine's own.
            const auto& expected = got[i].first == name ? others[i] : own[i];
            EXPECT_EQ(got[i], expected) << "overriding " << name;
        }
    }
}

TEST(SimulatedMachine, ATemporaryHomeGoesWithTheMachineAGivenOneStays)
{
    ManualMainQueue queue;
    fs::path temporary;
    {
        // With no home given, the machine makes a temporary one and deletes it when it is
        // destroyed; the default config path sits under that home.
        SimulatedMachine machine(queue);
        temporary = machine.home();
        EXPECT_TRUE(fs::is_directory(temporary));
        EXPECT_EQ(machine.configFile(), temporary / ".config/Tovaro/mappings.json");
    }
    EXPECT_FALSE(fs::exists(temporary));

    test::TempDir dir;
    {
        // A given home, even one nested two levels deep, is created and is kept after the machine
        // goes. A given configuration file replaces the default path.
        SimulatedMachine machine(queue, {.home = dir / "a/b", .configFile = dir / "elsewhere.json"});
        EXPECT_TRUE(fs::is_directory(dir / "a/b"));
        EXPECT_EQ(machine.environment().configFile, dir / "elsewhere.json");
        // A given configuration file is left as it is: nothing is prepared for it.
        EXPECT_FALSE(fs::exists(dir / "a/b/.config"));
    }
    EXPECT_TRUE(fs::is_directory(dir / "a/b"));
}

// The machine keeps the time of the queue it was given: posted events carry the queue's clock,
// and the calendar starts at the given moment and moves with the queue.
TEST(SimulatedMachine, ItsClocksAreTheCallersQueue)
{
    // The queue starts at time 100. After advancing 2.5, the posted event is stamped 102.5, while
    // the calendar has moved only the 2500 ms advanced since construction.
    ManualMainQueue queue(100);
    const WallTime start = std::chrono::sys_days{std::chrono::year{2030} / 6 / 1};
    SimulatedMachine machine(queue, {.wallClockStart = start});
    queue.advance(2.5);
    machine.poster.post(KeyStroke{Key::enter, true, {}});
    ASSERT_EQ(machine.poster.posted().size(), 1u);
    EXPECT_DOUBLE_EQ(machine.poster.posted()[0].time, 102.5);
    EXPECT_EQ(machine.wallClock.now(), start + std::chrono::milliseconds(2500));

    ManualMainQueue fixedCalendar;
    // Without wallClockStart, the calendar begins at one fixed moment rather than the real date,
    // so every run sees the same calendar.
    EXPECT_EQ(iso8601Text(SimulatedMachine(fixedCalendar).wallClock.now()), "2026-01-05T09:00:00Z");
}
