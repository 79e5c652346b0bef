#pragma once

#include "platform/Permissions.h"

namespace tovaro {

// The permissions of a machine whose services come from different backends: the Bluetooth and
// remote-access answers (and the remote-access request) belong to whatever serves the remote;
// the event-posting request to whatever posts the events. Both must outlive this object. Main
// queue only.
class CombinedPermissions final : public Permissions {
public:
    CombinedPermissions(Permissions& remoteSide, Permissions& eventSide)
        : remote_(remoteSide)
        , events_(eventSide)
    {
    }

    BluetoothState bluetoothState() const override { return remote_.bluetoothState(); }
    RemoteAccess remoteAccess() const override { return remote_.remoteAccess(); }
    void requestEventPosting() override { events_.requestEventPosting(); }
    void requestRemoteAccess() override { remote_.requestRemoteAccess(); }

private:
    Permissions& remote_;
    Permissions& events_;
};

} // namespace tovaro
