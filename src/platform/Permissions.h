#pragma once

namespace tovaro {

// What the application may do on this machine besides posting events (which the event poster
// checks itself), as capabilities: whether Bluetooth can carry the remote's voice service,
// whether the remote's input can be read, and the requests that ask for what is missing. Each
// platform answers in its own way (privacy prompts, device-node rights, the Bluetooth daemon).
// Main queue only.
class Permissions {
public:
    enum class BluetoothState {
        unknown, // not known yet (the Bluetooth service has not answered)
        notAsked, // the person has not been asked for Bluetooth yet
        available, // Bluetooth may be used and is on
        poweredOff, // the adapter is off
        unavailable, // no Bluetooth service or no adapter on this machine
        unauthorized, // the system refuses this application Bluetooth
        restricted, // a policy of the machine forbids Bluetooth
    };
    enum class RemoteAccess { granted, denied, unknown };

    virtual ~Permissions() = default;

    virtual BluetoothState bluetoothState() const = 0;
    // Whether the remote's input (its HID reports) can be read.
    virtual RemoteAccess remoteAccess() const = 0;

    // Asks for the right to post synthetic events; the system may show its dialog.
    virtual void requestEventPosting() = 0;
    // Asks for the right to read the remote's input.
    virtual void requestRemoteAccess() = 0;
};

} // namespace tovaro
