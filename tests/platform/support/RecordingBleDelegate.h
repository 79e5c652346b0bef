/*
 * Test delegate for a BLE central and its peripherals that turns each callback into one line of
 * text appended to events, so a test can assert a whole sequence of callbacks at once. Each line
 * starts with the event kind, then the peripheral id; service and characteristic UUIDs are cut to
 * their first eight characters, values are printed as hex in brackets, and an error, when present,
 * is appended at the end. take() hands back the lines so far and empties the list, so a test can
 * check one step at a time.
 */
#pragma once

#include "core/Hex.h"
#include "platform/BleCentral.h"

#include <string>
#include <utility>
#include <vector>

namespace tovaro::test {

// Writes every central and peripheral event as one line of text, so tests compare sequences.
class RecordingBleDelegate : public BleCentralDelegate, public BlePeripheralDelegate {
public:
    std::vector<std::string> events;
    // Set only by the state and connect callbacks; failure, disconnect and peripheral callbacks
    // leave it as it was.
    BleCentral* lastCentral = nullptr;

    void centralDidUpdateState(BleCentral& central) override
    {
        lastCentral = &central;
        events.push_back("state " + name(central.state()));
    }
    void centralDidConnect(BleCentral& central, const std::string& id) override
    {
        lastCentral = &central;
        events.push_back("connect " + id);
    }
    void centralDidFailToConnect(BleCentral&, const std::string& id, const BleError& error) override
    {
        events.push_back("fail " + id + errorText(error));
    }
    void centralDidDisconnect(BleCentral&, const std::string& id, const BleError& error) override
    {
        events.push_back("disconnect " + id + errorText(error));
    }
    void peripheralDidDiscoverServices(
        BleCentral&, const std::string& id, const std::vector<std::string>& services, const BleError& error) override
    {
        std::string line = "services " + id;
        // substr(0, 8) keeps the first eight characters of each service UUID, or the whole string
        // when it is shorter.
        for (const auto& s : services) line += " " + s.substr(0, 8);
        events.push_back(line + errorText(error));
    }
    void peripheralDidDiscoverCharacteristics(BleCentral&, const std::string& id, const std::string& service,
        const std::vector<BleCharacteristic>& characteristics, const BleError& error) override
    {
        std::string line = "characteristics " + id + " " + service.substr(0, 8);
        // Each characteristic appears as its shortened UUID, a slash and its properties as a
        // decimal number, e.g. a UUID "abcdef01-..." with properties 16 gives " abcdef01/16".
        for (const auto& c : characteristics) line += " " + c.uuid.substr(0, 8) + "/" + std::to_string(c.properties);
        events.push_back(line + errorText(error));
    }
    void peripheralDidUpdateNotificationState(BleCentral&, const std::string& id, const std::string& characteristic,
        bool notifying, const BleError& error) override
    {
        events.push_back(
            "notifying " + id + " " + characteristic.substr(0, 8) + (notifying ? " on" : " off") + errorText(error));
    }
    void peripheralDidUpdateValue(BleCentral&, const std::string& id, const std::string& characteristic,
        const BleBytes& value, const BleError& error) override
    {
        events.push_back(
            "value " + id + " " + characteristic.substr(0, 8) + " [" + hex::format(value) + "]" + errorText(error));
    }

    // std::exchange moves the lines out and leaves events empty, so the next take returns only
    // lines recorded after this call.
    std::vector<std::string> take() { return std::exchange(events, {}); }

    static std::string name(BleManagerState state)
    {
        switch (state) {
        case BleManagerState::unknown:
            return "unknown";
        case BleManagerState::resetting:
            return "resetting";
        case BleManagerState::unsupported:
            return "unsupported";
        case BleManagerState::unauthorized:
            return "unauthorized";
        case BleManagerState::poweredOff:
            return "poweredOff";
        case BleManagerState::poweredOn:
            return "poweredOn";
        }
        // Reached only for a value outside the listed enumerators, such as an integer cast to the
        // enum.
        return "?";
    }

private:
    // An absent error adds nothing to the line; a present one adds " error: " and its text, e.g.
    // "disconnect p1 error: timeout".
    static std::string errorText(const BleError& error) { return error ? " error: " + *error : ""; }
};

} // namespace tovaro::test
