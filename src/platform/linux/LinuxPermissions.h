#pragma once

#include "core/Lifetime.h"
#include "platform/Permissions.h"
#include "platform/linux/RemoteDeviceNodes.h"

#include <functional>
#include <string>

namespace tovaro {

class EventPoster;
class PrivilegedShell;

// The permissions of event posting on a Linux desktop, which has no privacy prompts of its own:
// posting is the event poster's own check (the chosen poster works), and the remote's nodes can
// be read or not. Each request offers, through the administrator shell, the udev rule that gives
// the user at the seat /dev/uinput and the remote's nodes; one offer at a time, and none when
// posting works and no node of the remote is unreadable. The poster keeps its choice until the
// application starts again.
//
// Bluetooth belongs to whatever serves the remote (BlueZ): this side does not know it.
//
// Main queue only.
class LinuxPermissions final : public Permissions {
public:
    struct Settings {
        RemoteDeviceNodes remote;
        std::string rulesFile;
        std::string udevadm;
    };

    LinuxPermissions(Settings settings, const EventPoster& poster, PrivilegedShell& shell);

    BluetoothState bluetoothState() const override { return BluetoothState::unknown; }
    RemoteAccess remoteAccess() const override { return settings_.remote.access(); }
    void requestEventPosting() override { offerRule(); }
    void requestRemoteAccess() override { offerRule(); }

    const RemoteDeviceNodes& remoteNodes() const { return settings_.remote; }

    // The outcome of an offered installation: success, or the shell's message.
    std::function<void(bool installed, const std::string& message)> onRuleInstallFinished;

private:
    void offerRule();

    Settings settings_;
    const EventPoster& poster_;
    PrivilegedShell& shell_;
    bool installing_ = false;
    Lifetime life_;
};

} // namespace tovaro
