/*
 * Maps the mirror's reach and its adapter objects to a Bluetooth state.
 */
#include "platform/linux/BluezRemotePermissions.h"

namespace tovaro {

Permissions::BluetoothState bluezBluetoothState(BluezReach reach, const BluezObjectTree& tree)
{
    using State = Permissions::BluetoothState;
    switch (reach) {
    case BluezReach::loading:
        return State::unknown;
    case BluezReach::denied:
        return State::unauthorized;
    case BluezReach::absent:
        return State::unavailable;
    case BluezReach::loaded:
        break;
    }
    const auto adapters = tree.pathsWith(bluez::adapterInterface);
    // A loaded list without Adapter1 objects means no adapter. Any single powered adapter makes
    // Bluetooth available, and a missing Powered counts as off.
    if (adapters.empty()) return State::unavailable;
    for (const auto& adapter : adapters)
        if (tree.boolean(adapter, bluez::adapterInterface, "Powered") == true) return State::available;
    return State::poweredOff;
}

} // namespace tovaro
