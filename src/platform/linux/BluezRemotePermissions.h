#pragma once

#include "platform/Permissions.h"
#include "platform/linux/BluezMirror.h"
#include "platform/linux/RemoteDeviceNodes.h"

#include <functional>

namespace tovaro {

// The Bluetooth state that BlueZ's situation amounts to: not known while its object list is on
// its way; unauthorized when the bus refused access to it; unavailable without a bus, without
// BlueZ on it or without an adapter; available with a powered adapter, else powered off.
Permissions::BluetoothState bluezBluetoothState(BluezReach reach, const BluezObjectTree& tree);

// The permissions on the side of the paired remote on a Linux desktop: Bluetooth as BlueZ says it
// through a connection that already watches it come and go, and whether the remote's nodes can
// be read. Asking for access to the remote goes to `requestAccess` (the desktop's udev rule offer);
// posting events is not this side's business.
//
// The mirror must outlive this object. Main queue only.
class BluezRemotePermissions final : public Permissions {
public:
    BluezRemotePermissions(const BluezMirror& bluez, RemoteDeviceNodes nodes)
        : bluez_(bluez)
        , nodes_(std::move(nodes))
    {
    }

    BluetoothState bluetoothState() const override { return bluezBluetoothState(bluez_.reach(), bluez_.tree()); }
    RemoteAccess remoteAccess() const override { return nodes_.access(); }
    void requestEventPosting() override { }
    void requestRemoteAccess() override
    {
        if (requestAccess) requestAccess();
    }

    std::function<void()> requestAccess;

private:
    const BluezMirror& bluez_;
    RemoteDeviceNodes nodes_;
};

} // namespace tovaro
