#pragma once

#include "core/MainQueue.h"
#include "platform/PowerSources.h"
#include "platform/PowerStatusTool.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovaro {

// The simulated machine's power information: the power-source list, the Bluetooth accessories
// and the answer of the power-status tool. A tool query is answered on the main queue after a settable virtual
// delay, with the output set at that moment, so tests can change the machine while a query
// runs. Main queue only.
class SimPowerSources final : public PowerSources, public PowerStatusTool {
public:
    explicit SimPowerSources(MainQueue& main);

    // The power-source list (absent entries are sources without a description).
    void setSources(std::vector<std::optional<PropertyDictionary>> sources) { sources_ = std::move(sources); }
    void addSource(PropertyDictionary source) { sources_.push_back(std::move(source)); }
    // A source as an accessory battery appears: "Name" and "Current Capacity", and "Max
    // Capacity" when given.
    static PropertyDictionary accessory(
        const std::string& name, int64_t current, std::optional<int64_t> max = std::nullopt);

    // The Bluetooth accessories from now on (none unless set).
    void setBluetoothAccessories(std::vector<BluetoothAccessory> accessories) { accessories_ = std::move(accessories); }

    // The tool's output from now on; absent makes the tool fail (not launched or non-zero exit).
    void setToolOutput(std::optional<std::string> output);
    // Virtual seconds between a query and its answer.
    void setToolDelay(double seconds) { toolDelay_ = seconds; }
    int toolQueriesStarted() const { return shared_->started; }
    int toolQueriesRunning() const { return shared_->running; }
    int snapshotsTaken() const { return snapshots_; }

    std::vector<std::optional<PropertyDictionary>> snapshot() override;
    std::vector<BluetoothAccessory> bluetoothAccessories() override { return accessories_; }
    void queryAccessoryPower(Completion completion) override;

private:
    struct Shared {
        std::optional<std::string> output = std::string();
        int started = 0;
        int running = 0;
    };

    MainQueue& main_;
    std::vector<std::optional<PropertyDictionary>> sources_;
    std::vector<BluetoothAccessory> accessories_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    double toolDelay_ = 0.05;
    int snapshots_ = 0;
};

} // namespace tovaro
