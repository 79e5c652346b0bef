/*
 * Builds the ports of a real Linux remote: hidraw buttons, BlueZ Bluetooth and power sources on
 * the chosen bus, a power tool that never reports output, and permissions over the remote's nodes.
 */
#include "platform/linux/LinuxRemote.h"

namespace tovaro {

LinuxRemotePorts makeLinuxRemote(MainQueue& main, const LinuxRemoteOptions& options)
{
    LinuxRemotePorts ports;
    ports.hidSystem = HidrawHidSystem::makeSystem(main);
    ports.bluetooth = std::make_unique<BluezBluetooth>(main, options.busAddress);
    ports.powerSources = std::make_unique<BluezPowerSources>(main, options.busAddress);
    ports.powerStatusTool = std::make_unique<UnavailablePowerStatusTool>();
    // Built last because it reads the power sources' BlueZ connection, so ports.powerSources must
    // already be set.
    ports.permissions = std::make_unique<BluezRemotePermissions>(ports.powerSources->bluez(), options.nodes);
    return ports;
}

} // namespace tovaro
