#pragma once

#include "core/Hex.h"
#include "core/ManualMainQueue.h"
#include "platform/sim/SimATVVRemote.h"
#include "platform/sim/SimBluetooth.h"
#include "atvv/ATVVServiceUUIDs.h"

#include "platform/support/RecordingBleDelegate.h"

#include <map>
#include <string>
#include <vector>

namespace tovaro::test {

// What the simulated remote notifies on its control characteristic, at once, for each of the
// commands written to it one after another on one connection: the stand-in answers the same, so
// the voice protocol is written down only once.
inline std::map<std::string, std::vector<std::string>> simulatedRemoteReplies(
    const std::vector<BleBytes>& commands, SimATVVRemote::Options options = {})
{
    const std::string id = "sim-remote";
    const std::string service(atvv::serviceUUID), tx(atvv::txCharUUID), ctl(atvv::ctlCharUUID);
    ManualMainQueue queue;
    SimBluetooth bluetooth(queue);
    SimATVVRemote remote(queue, id, "Chromecast Remote", options);
    bluetooth.attach(remote);
    RecordingBleDelegate delegate;
    auto central = bluetooth.makeCentral(&delegate, {});
    queue.runPending();
    central->setPeripheralDelegate(id, &delegate);
    central->connect(id);
    queue.runPending();
    central->setNotifyValue(id, service, ctl, true);
    queue.runPending();

    std::map<std::string, std::vector<std::string>> replies;
    const std::string prefix = "value " + id + " " + ctl.substr(0, 8) + " [";
    for (const auto& command : commands) {
        delegate.events.clear();
        central->writeValue(id, service, tx, command, BleWriteType::withResponse);
        queue.runPending();
        auto& answers = replies[hex::format(command)];
        for (const auto& event : delegate.events) {
            if (event.rfind(prefix, 0) == 0)
                answers.push_back(event.substr(prefix.size(), event.find(']') - prefix.size()));
        }
    }
    return replies;
}

} // namespace tovaro::test
