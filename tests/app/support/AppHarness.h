#pragma once

#include "app/AppDelegate.h"
#include "app/AppEnvironment.h"
#include "core/ManualMainQueue.h"
#include "model/RemoteButtonCatalog.h"
#include "platform/sim/SimAudioSystem.h"
#include "platform/sim/SimBluetooth.h"
#include "platform/sim/SimEventPoster.h"
#include "platform/sim/SimFilePanels.h"
#include "platform/sim/SimHidBus.h"
#include "platform/sim/SimKeyEventMonitor.h"
#include "platform/sim/SimLoginItem.h"
#include "platform/sim/SimPermissions.h"
#include "platform/sim/SimPowerSources.h"
#include "platform/sim/SimProcessLauncher.h"
#include "platform/sim/SimUserDefaults.h"
#include "platform/sim/SimWallClock.h"
#include "platform/sim/SimWorkspace.h"
#include "support/TempDir.h"
#include "ui/RemoteBarViewModel.h"

#include <memory>
#include <string>
#include <vector>

namespace tovaro::test {

// A simulated machine with the application delegate on it, in virtual time. The configuration
// file and the logging-preference files live in a temporary folder.
class AppHarness {
public:
    AppHarness() = default;

    // Builds the delegate (not launched) with these command-line arguments.
    AppDelegate& make(std::vector<std::string> arguments = {})
    {
        AppEnvironment env{queue, poster, keyEvents, launcher, workspace, hid, power, power, bluetooth, audio, defaults,
            loginItem, wallClock, permissions, nullptr, nullptr, std::nullopt, std::nullopt, {}, {}, {}};
        env.privilegedShell = privilegedShell;
        env.filePanels = &panels;
        env.configFile = configFile();
        env.bluetoothProfilePaths = {dir / "subsystem.plist", dir / "managed.plist"};
        env.bundlePath = bundlePath;
        env.arguments = std::move(arguments);
        if (logTool) env.logToolPath = *logTool;
        delegate = std::make_unique<AppDelegate>(env);
        return *delegate;
    }
    AppDelegate& launch(std::vector<std::string> arguments = {})
    {
        make(std::move(arguments)).applicationDidFinishLaunching();
        queue.runPending();
        return *delegate;
    }

    std::filesystem::path configFile() const { return dir / "mappings.json"; }
    RemoteBarViewModel& vm() { return *delegate->vm(); }

    // Plugs in the remote (HID side) and returns its device.
    std::shared_ptr<SimHidDevice> attachRemote(std::string uuid = "uuid-remote-1")
    {
        remote = hid.attach(PropertyDictionary{{"VendorID", int64_t{RemoteButtonCatalog::chromecastVID}},
            {"ProductID", int64_t{RemoteButtonCatalog::chromecastPID}}, {"Product", std::string("Chromecast Remote")},
            {"PhysicalDeviceUniqueID", uuid}, {"VersionNumber", int64_t{0x0110}}});
        queue.runPending();
        return remote;
    }
    // A consumer-control report (id 2) with the usage, as the HID channel delivers it.
    void sendUsage(uint16_t usage)
    {
        hid.sendInputReport(remote, 2, {0x02, static_cast<uint8_t>(usage & 0xFF), static_cast<uint8_t>(usage >> 8)});
        queue.runPending();
    }

    std::vector<std::string> logEvents()
    {
        std::vector<std::string> out;
        for (auto it = vm().logs->rbegin(); it != vm().logs->rend(); ++it) out.push_back(it->event);
        return out;
    }

    TempDir dir;
    ManualMainQueue queue;
    SimEventPoster poster{queue.clock()};
    SimKeyEventMonitor keyEvents;
    SimProcessLauncher launcher;
    SimWorkspace workspace;
    SimHidBus hid{queue};
    SimPowerSources power{queue};
    SimBluetooth bluetooth{queue};
    SimAudioSystem audio{&queue};
    sim::SimUserDefaults defaults;
    sim::SimLoginItem loginItem;
    sim::SimWallClock wallClock{queue.clock(), WallTime{}};
    SimPermissions permissions;
    SimFilePanels panels;
    std::string bundlePath = "/Applications/Tovaro.app";
    std::optional<std::string> logTool;
    PrivilegedShell* privilegedShell = nullptr;
    std::shared_ptr<SimHidDevice> remote;
    std::unique_ptr<AppDelegate> delegate;
};

} // namespace tovaro::test
