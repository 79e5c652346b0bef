#pragma once

#include "platform/Permissions.h"

#include <cstddef>

namespace tovaro {

// Permissions of the simulated machine: their states are set by the test or the scenario, and
// every request is counted. Granting happens only when the test says so. Main queue only.
class SimPermissions final : public Permissions {
public:
    BluetoothAuthorization bluetoothAuthorization() const override { return bluetooth_; }
    InputMonitoringAccess inputMonitoringAccess() const override { return inputMonitoring_; }
    void promptForAccessibility() override { ++accessibilityPrompts_; }
    void requestPostEventAccess() override { ++postEventRequests_; }
    void requestInputMonitoring() override { ++inputMonitoringRequests_; }

    void setBluetoothAuthorization(BluetoothAuthorization value) { bluetooth_ = value; }
    void setInputMonitoringAccess(InputMonitoringAccess value) { inputMonitoring_ = value; }

    std::size_t accessibilityPrompts() const { return accessibilityPrompts_; }
    std::size_t postEventRequests() const { return postEventRequests_; }
    std::size_t inputMonitoringRequests() const { return inputMonitoringRequests_; }

private:
    BluetoothAuthorization bluetooth_ = BluetoothAuthorization::allowedAlways;
    InputMonitoringAccess inputMonitoring_ = InputMonitoringAccess::granted;
    std::size_t accessibilityPrompts_ = 0;
    std::size_t postEventRequests_ = 0;
    std::size_t inputMonitoringRequests_ = 0;
};

} // namespace tovaro
