#pragma once

#include "platform/Permissions.h"

#include <cstddef>

namespace tovaro {

// Permissions of the simulated machine: their states are set by the test or the scenario, and
// every request is counted. Granting happens only when the test says so. Main queue only.
class SimPermissions final : public Permissions {
public:
    BluetoothState bluetoothState() const override { return bluetooth_; }
    RemoteAccess remoteAccess() const override { return remoteAccess_; }
    void requestEventPosting() override { ++eventPostingRequests_; }
    void requestRemoteAccess() override { ++remoteAccessRequests_; }

    void setBluetoothState(BluetoothState value) { bluetooth_ = value; }
    void setRemoteAccess(RemoteAccess value) { remoteAccess_ = value; }

    std::size_t eventPostingRequests() const { return eventPostingRequests_; }
    std::size_t remoteAccessRequests() const { return remoteAccessRequests_; }

private:
    BluetoothState bluetooth_ = BluetoothState::available;
    RemoteAccess remoteAccess_ = RemoteAccess::granted;
    std::size_t eventPostingRequests_ = 0;
    std::size_t remoteAccessRequests_ = 0;
};

} // namespace tovaro
