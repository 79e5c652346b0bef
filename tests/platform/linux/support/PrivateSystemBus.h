#pragma once

#include "platform/linux/support/ScriptedProcess.h"
#include "support/TempDir.h"

#include <fstream>
#include <memory>
#include <string>

namespace tovaro::test {

// A dbus-daemon of the test's own, in a temporary folder, that plays the system bus. With
// `refuseBluez` its policy refuses calls to BlueZ's object manager, devices and characteristics,
// as a system whose policy does not let the user use Bluetooth. Stopped by its process id.
class PrivateSystemBus {
public:
    explicit PrivateSystemBus(bool refuseBluez = false)
    {
        const auto config = dir_ / "bus.conf";
        std::ofstream(config) << R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>custom</type>
  <listen>unix:path=)"
                + (dir_ / "system_bus_socket").string() + R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
)"
                + (refuseBluez
                        ? R"(    <deny send_destination="org.bluez" send_interface="org.freedesktop.DBus.ObjectManager"/>
    <deny send_destination="org.bluez" send_interface="org.bluez.Device1"/>
    <deny send_destination="org.bluez" send_interface="org.bluez.GattCharacteristic1"/>
)"
                        : "")
                + R"(  </policy>
</busconfig>
)";
        daemon_ = std::make_unique<ScriptedProcess>(
            std::vector<std::string>{"/usr/bin/dbus-daemon", "--config-file=" + config.string(), "--nofork",
                "--nopidfile", "--print-address=1"},
            std::map<std::string, std::string>{});
        address_ = daemon_->readLine(10).value_or("");
    }
    ~PrivateSystemBus()
    {
        if (daemon_) daemon_->terminate();
    }

    // Empty when the daemon did not start.
    const std::string& address() const { return address_; }

private:
    TempDir dir_;
    std::unique_ptr<ScriptedProcess> daemon_;
    std::string address_;
};

} // namespace tovaro::test
