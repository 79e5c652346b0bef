#pragma once

#include "model/MappedAction.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tovaro::sim {

// The remote comes within reach: its HID identity (each property absent when the scenario does
// not give it) and the version its voice service speaks.
struct RemoteAttach {
    std::optional<std::string> name;
    std::optional<std::string> manufacturer;
    std::optional<std::int64_t> versionNumber;
    std::optional<std::string> firmware;
    std::optional<std::string> serial;
    std::optional<std::string> address;
    std::optional<std::string> physicalUUID;
    std::optional<std::int64_t> battery;
    bool atvvV04 = false; // answers the capabilities request as a v0.4 remote
    bool operator==(const RemoteAttach&) const = default;
};

// The remote goes away: the HID device and the voice service both.
struct RemoteDetach {
    bool operator==(const RemoteDetach&) const = default;
};

// An input report on the HID channel: the payload after the report id.
struct HidReport {
    std::int64_t reportId = 0;
    std::vector<std::uint8_t> bytes;
    bool operator==(const HidReport&) const = default;
};

// One line of the unified-log tool's output, without its line feed.
struct LogLine {
    std::string text;
    bool operator==(const LogLine&) const = default;
};

// A notification of the voice service on its control or its audio characteristic.
struct AtvvNotification {
    enum class Characteristic { control, audio };
    Characteristic characteristic = Characteristic::control;
    std::vector<std::uint8_t> bytes;
    bool operator==(const AtvvNotification&) const = default;
};

// The Bluetooth state changes: "poweredOn", "poweredOff" or "unauthorized".
struct BluetoothState {
    std::string state;
    bool operator==(const BluetoothState&) const = default;
};

// The remote's Bluetooth link as the Bluetooth stack tells of it, for a remote the stack gives no
// HID device (as BlueZ without a hidraw node): connected with these properties (each absent when
// the scenario does not give it), or gone.
struct BluetoothLink {
    bool connected = false;
    std::optional<std::string> name;
    std::optional<std::string> address;
    std::optional<std::int64_t> versionNumber;
    std::optional<std::int64_t> battery;
    bool operator==(const BluetoothLink&) const = default;
};

// Another process starts or stops recording.
struct Recording {
    bool recording = false;
    bool operator==(const Recording&) const = default;
};

// A view-model callback, named without its "on" prefix, with the argument written after a
// colon for the callbacks that take one (a profile id, an action as JSON, a page, a mode).
struct UiCall {
    std::string name;
    std::optional<std::string> argument;
    bool operator==(const UiCall&) const = default;
};

// The user changes the configuration: these top-level AppConfig keys replace the current ones.
struct ConfigChange {
    nlohmann::json patch;
    bool operator==(const ConfigChange&) const = default;
};

// The run stops here: the application terminates as at quit.
struct End {
    bool operator==(const End&) const = default;
};

using ScenarioAction = std::variant<RemoteAttach, RemoteDetach, HidReport, LogLine, AtvvNotification, BluetoothState,
    BluetoothLink, Recording, UiCall, ConfigChange, End>;

// One line of a scenario: what happens, when (virtual seconds from the start) and where it
// was written (1-based line number, for messages).
struct ScenarioEvent {
    double t = 0;
    int line = 0;
    ScenarioAction action;
    bool operator==(const ScenarioEvent&) const = default;
};

} // namespace tovaro::sim
