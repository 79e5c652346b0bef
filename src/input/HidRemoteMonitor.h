#pragma once

#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "core/Timer.h"
#include "input/RemoteDeviceInfo.h"
#include "platform/HidSystem.h"
#include "platform/PowerSources.h"
#include "platform/PowerStatusTool.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovaro {

// The HID channel of the remote's buttons. It watches the HID devices with the remote's vendor
// and product id, attaches one of them, opens it, turns every input report into a usage event
// and keeps a RemoteDeviceInfo record (identity, firmware, battery level) current. It also
// gives the remote's physical device identifier, by which the log channel tells the remote's
// log lines from those of other devices.
//
// The remote's Bluetooth link, as the power sources tell of the accessories, is followed too
// while the monitor runs: its connecting, going away and battery changes are raised as link
// changes, and while no HID device is attached (a Bluetooth stack that gives the remote no HID
// node) the record is the link's: connected, the name the user sees, the address and the battery.
//
// Main queue only: arrival, removal and report callbacks arrive there, the battery timer runs
// there. start() and stop() called from another thread run synchronously on the main queue
// (which must be running then); refreshBattery() from another thread is queued there. The
// power-status tool runs elsewhere and its answer hops back to the main queue. Callbacks are
// raised synchronously on the main queue; a callback may call start() or stop().
// What became of the remote's Bluetooth link.
enum class RemoteLinkChange {
    connected, // connected for the first time since the monitor started (or was found connected)
    reconnected, // connected again after it went away
    disconnected,
    battery, // the battery level moved while connected
};

class HidRemoteMonitor {
public:
    using Bytes = std::vector<uint8_t>;

    // The longest input report read; longer ones do not fit and are ignored.
    static constexpr size_t reportCapacity = 64;
    static constexpr double batteryPollInterval = 30.0;

    HidRemoteMonitor(MainQueue& main, HidSystem& hid, PowerSources& powerSources, PowerStatusTool& powerStatusTool);
    // Closes everything like stop(), without publishing the default record.
    ~HidRemoteMonitor();
    HidRemoteMonitor(const HidRemoteMonitor&) = delete;
    HidRemoteMonitor& operator=(const HidRemoteMonitor&) = delete;

    // `currentInfo` changed.
    std::function<void(const RemoteDeviceInfo&)> onDeviceInfoChanged;
    // One decoded input report: the usage (0: every key released), the report id and the
    // report's payload (without a leading copy of the report id).
    std::function<void(uint16_t usage, int64_t reportID, const Bytes& bytes)> onUsageEvent;
    // Watching the HID devices could not start, or the device could not be opened.
    std::function<void(const std::string& text, bool isWarning)> onStatusNote;
    // true: opening the device was refused for lack of permission; false: it opened.
    std::function<void(bool denied)> onAccessDenied;
    // The remote's Bluetooth link changed; `link` is the remote as the link tells of it (as it
    // was last seen, for a disconnection).
    std::function<void(RemoteLinkChange change, const RemoteDeviceInfo& link)> onLinkChanged;

    // (Re)starts watching the HID devices for the remote.
    void start();
    // Closes the device, ends the watch and publishes the default record.
    void stop();
    // Re-reads the remote's Bluetooth link, then the battery level: power sources, then the
    // device property, then the power-status tool (at most one query at a time).
    void refreshBattery();

    const RemoteDeviceInfo& currentInfo() const { return currentInfo_; }
    // Upper-cased physical device identifier of the attached remote.
    const std::optional<std::string>& physicalUUID() const { return physicalUUID_; }
    bool isDeviceOpened() const { return isDeviceOpened_; }
    bool isStarted() const { return watch_ != nullptr; }
    bool hasDevice() const { return device_.has_value(); }
    // Moves on every attach and every close, so late battery answers can tell they are stale.
    uint64_t deviceGeneration() const { return deviceGeneration_; }
    bool batteryQueryInFlight() const { return batteryQueryInFlight_; }

private:
    void startOnMain();
    void stopOnMain(bool publishDefault);
    void runOnMainAndWait(const std::function<void()>& body);

    void attach(const HidDeviceInfo& device);
    void detach(const HidDeviceInfo& device);
    void closeDevice();
    void publish(const RemoteDeviceInfo& info);
    void handleInputReport(const HidInputReport& report);
    // The matching devices present now.
    std::vector<HidDeviceInfo> presentRemotes();

    // Takes in what the power sources tell of the remote's Bluetooth link now.
    void followLink();
    // The accessory that is the remote (a connected one first), if the system knows one.
    std::optional<BluetoothAccessory> remoteAccessory();

    std::optional<int> powerSourceBattery(const std::string& name);
    // The battery level the attached device reports now.
    std::optional<int> hidBattery();
    void queryPmsetBattery(const std::string& name);

    MainQueue& main_;
    HidSystem& hid_;
    PowerSources& powerSources_;
    PowerStatusTool& powerStatusTool_;

    RemoteDeviceInfo currentInfo_;
    std::optional<std::string> physicalUUID_;
    bool isDeviceOpened_ = false;
    std::unique_ptr<HidWatch> watch_;
    // The attached device, and its handle while it is open.
    std::optional<HidDeviceInfo> device_;
    std::unique_ptr<HidDevice> openDevice_;
    Timer batteryTimer_;
    bool batteryQueryInFlight_ = false;
    uint64_t deviceGeneration_ = 0;
    // The remote as its Bluetooth link told of it when last read; absent while not connected.
    std::optional<RemoteDeviceInfo> link_;
    // Whether the link was connected since the monitor started: a later connection is a return.
    bool linkWasConnected_ = false;
    // Moves on every start(), so start() can tell whether a callback restarted the monitor.
    uint64_t watchGeneration_ = 0;
    // Tasks and platform callbacks are guarded by it, so that they do nothing once the monitor
    // is gone.
    Lifetime life_;
};

} // namespace tovaro
