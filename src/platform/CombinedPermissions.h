#pragma once

#include "platform/Permissions.h"

namespace tovaro {

// The permissions of a machine whose services come from different backends: the Bluetooth and
// input-monitoring answers (and the input-monitoring request) belong to whatever serves the
// remote; the accessibility and event-posting requests to whatever posts the events. Both must
// outlive this object. Main queue only.
class CombinedPermissions final : public Permissions {
public:
    CombinedPermissions(Permissions& remoteSide, Permissions& eventSide)
        : remote_(remoteSide)
        , events_(eventSide)
    {
    }

    BluetoothAuthorization bluetoothAuthorization() const override { return remote_.bluetoothAuthorization(); }
    InputMonitoringAccess inputMonitoringAccess() const override { return remote_.inputMonitoringAccess(); }
    void promptForAccessibility() override { events_.promptForAccessibility(); }
    void requestPostEventAccess() override { events_.requestPostEventAccess(); }
    void requestInputMonitoring() override { remote_.requestInputMonitoring(); }

private:
    Permissions& remote_;
    Permissions& events_;
};

} // namespace tovaro
