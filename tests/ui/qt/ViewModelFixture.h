/*
 * Builds a RemoteBarViewModel over simulated defaults, a simulated login item and a fixed wall
 * clock, and wires every callback to record into savedConfigs, calls or layoutChanges. Tests drive
 * the view model and then read what it asked for.
 */
#pragma once

#include "model/AppConfig.h"
#include "platform/sim/SimLoginItem.h"
#include "platform/sim/SimUserDefaults.h"
#include "platform/sim/SimWallClock.h"
#include "ui/RemoteBarViewModel.h"

#include <optional>
#include <string>
#include <vector>

namespace tovaro::test {

// A view model over simulated ports whose callbacks record what the views asked for.
struct ViewModelFixture {
    ViewModelFixture()
    {
        viewModel.onConfigChanged = [this](const AppConfig& config) { savedConfigs.push_back(config); };
        viewModel.onOpenPage = [this](RemoteBarPage page, std::optional<RemoteSettingsSection> section) {
            // Recorded as openPage:<page>, or openPage:<page>,<section> when a section is given,
            // using the raw values.
            std::string call = "openPage:" + std::string(rawValue(page));
            if (section) call += "," + std::string(rawValue(*section));
            calls.push_back(call);
        };
        viewModel.onPopoverLayoutChanged = [this] { ++layoutChanges; };
        // Makes a callback that appends the given name to calls; each callback captures its own
        // name by value.
        auto record = [this](std::string name) { return [this, name] { calls.push_back(name); }; };
        viewModel.onRestartMonitors = record("restartMonitors");
        viewModel.onRequestAccessibility = record("requestAccessibility");
        viewModel.onRelaunchApp = record("relaunchApp");
        viewModel.onInstallVirtualMicDriver = record("installVirtualMicDriver");
        viewModel.onToggleManualMic = record("toggleManualMic");
        viewModel.onQuit = record("quit");
        viewModel.onApplyBatchProfile
            = [this](const BatchProfile& profile) { calls.push_back("applyBatchProfile:" + profile.id); };
    }

    // Sets deviceInfo to a connected remote with the given battery percent and firmware, which
    // default to 80 and empty.
    void connectRemote(int battery = 80, std::string firmware = "")
    {
        RemoteDeviceInfo device;
        device.connected = true;
        device.name = "Chromecast Remote";
        device.versionNumber = 0x0110;
        device.firmware = std::move(firmware);
        device.batteryPercent = battery;
        viewModel.deviceInfo.set(device);
    }

    sim::SimUserDefaults defaults;
    sim::SimLoginItem loginItem;
    // A fixed start, 55 years of 365 days after the clock's epoch, so times derived from it are
    // the same in every run.
    sim::SimWallClock wallClock{WallTime{} + std::chrono::hours(24 * 365 * 55)};
    // Declared after defaults, loginItem and wallClock because members are built in declaration
    // order and the view model is given those three when it is constructed.
    RemoteBarViewModel viewModel{AppConfig::defaultConfig(), defaults, loginItem, wallClock};
    std::vector<AppConfig> savedConfigs;
    std::vector<std::string> calls;
    int layoutChanges = 0;
};

} // namespace tovaro::test
