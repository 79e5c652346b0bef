#pragma once

#include "app/sim/ScenarioEvent.h"
#include "platform/sim/SimATVVRemote.h"

#include <functional>
#include <memory>
#include <vector>

namespace tovaro {
class AppDelegate;
class MainQueue;
class SimHidDevice;
} // namespace tovaro

namespace tovaro::sim {

class SimulatedMachine;

// Applies scenario events to a simulated machine and to the application running on it. The
// remote's side (it attaches and detaches, sends HID reports, speaks on its voice service, its
// lines appear in the unified log) and the machine's side (Bluetooth state, other processes
// recording) act on the simulated services; the user's side (view-model callbacks,
// configuration changes) acts on the delegate's view model, as a view would. The end event is
// the caller's: it is not applied here.
//
// The same code plays a scenario in virtual time (`tovaro simulate`) and in real time (the
// application with a simulated remote), whichever queue the machine lives on.
//
// Main queue only.
class ScenarioPlayer {
public:
    // The HID identity of the remote and its voice service's identifier when the scenario does
    // not give them.
    static constexpr const char* defaultRemoteName = "Chromecast Remote";
    static constexpr const char* defaultPeripheralID = "6A1D2C3B-4F50-4A6B-9C7D-8E9F0A1B2C3D";

    // The queue and the machine must outlive the player.
    ScenarioPlayer(MainQueue& queue, SimulatedMachine& machine);
    // The remote that is still there goes away with the player.
    ~ScenarioPlayer();
    ScenarioPlayer(const ScenarioPlayer&) = delete;
    ScenarioPlayer& operator=(const ScenarioPlayer&) = delete;

    // The application the log lines and the user's events go to; null while there is none (those
    // events are then dropped).
    void setDelegate(AppDelegate* delegate) { delegate_ = delegate; }

    void apply(const ScenarioEvent& event);

    // Events that come from the remote or from the rest of the machine, not from the user (ui,
    // config) and not the end of the run.
    static bool isDeviceSide(const ScenarioAction& action);

    // Every write the application makes to the remote's voice service.
    std::function<void(const SimBlePeripheral::Write&)> onVoiceServiceWrite;

    // The remote's voice service while the remote is attached.
    SimATVVRemote* remote() { return remote_.get(); }
    const std::shared_ptr<SimHidDevice>& remoteDevice() const { return device_; }

private:
    void attachRemote(const RemoteAttach& attach);
    void detachRemote();
    void sendReport(const HidReport& report);
    void feedLogLine(const LogLine& line);
    void notifyVoiceService(const AtvvNotification& notification);
    void setLink(const BluetoothLink& link);
    void setBluetoothState(const BluetoothState& state);
    void applyUi(const UiCall& call);
    void changeConfig(const ConfigChange& change);

    MainQueue& queue_;
    SimulatedMachine& machine_;
    AppDelegate* delegate_ = nullptr;
    std::shared_ptr<SimHidDevice> device_;
    std::unique_ptr<SimATVVRemote> remote_;
    // Voice services of remotes that went away; centrals may still hold on to them.
    std::vector<std::unique_ptr<SimATVVRemote>> departedRemotes_;
};

} // namespace tovaro::sim
