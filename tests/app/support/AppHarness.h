#pragma once

#include "TestMachine.h"
#include "app/AppDelegate.h"
#include "app/AppEnvironment.h"
#include "model/RemoteButtonCatalog.h"
#include "ui/RemoteBarViewModel.h"

#include <memory>
#include <string>
#include <vector>

namespace tovaro::test {

// A simulated machine with the application delegate on it, in virtual time. The configuration
// file and the logging-preference files live in a temporary folder.
class AppHarness : public TestMachine {
public:
    // Builds the delegate (not launched) with these command-line arguments.
    AppDelegate& make(std::vector<std::string> arguments = {})
    {
        AppEnvironment env = environment();
        env.privilegedShell = privilegedShell;
        env.bundlePath = bundlePath;
        env.arguments = std::move(arguments);
        env.desktopFlavour = desktopFlavour;
        env.relaunchArguments = relaunchArguments;
        delegate = std::make_unique<AppDelegate>(env);
        return *delegate;
    }
    AppDelegate& launch(std::vector<std::string> arguments = {})
    {
        make(std::move(arguments)).applicationDidFinishLaunching();
        queue.runPending();
        return *delegate;
    }

    RemoteBarViewModel& vm() { return *delegate->vm(); }

    // Plugs in the remote (HID side) and returns its device.
    std::shared_ptr<SimHidDevice> attachRemote(std::string uuid = "uuid-remote-1")
    {
        HidDeviceInfo info;
        info.vendorId = RemoteButtonCatalog::chromecastVID;
        info.productId = RemoteButtonCatalog::chromecastPID;
        info.releaseNumber = 0x0110;
        info.product = "Chromecast Remote";
        info.physicalDeviceID = uuid;
        remote = hid.attach(info);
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

    // The bundle the delegate runs from and its administrator shell (none by default), as set
    // before make().
    std::string bundlePath = sim::SimulatedMachine::macOSBundlePath;
    PrivilegedShell* privilegedShell = nullptr;
    DesktopFlavour desktopFlavour = DesktopFlavour::macOS;
    std::vector<std::string> relaunchArguments;
    std::shared_ptr<SimHidDevice> remote;
    std::unique_ptr<AppDelegate> delegate;
};

} // namespace tovaro::test
