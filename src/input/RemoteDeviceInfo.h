#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tovaro {

// Identity, firmware and battery level of the attached remote. The default record stands for
// "no remote".
struct RemoteDeviceInfo {
    bool connected = false;
    std::string name = "Tovaro";
    std::string manufacturer;
    int64_t versionNumber = 0; // firmware release, e.g. 0x0110 or 0x011B
    std::string firmware;
    std::string serial;
    std::string address;
    std::optional<int> batteryPercent; // 0–100

    bool operator==(const RemoteDeviceInfo&) const = default;

    // "0x0110" for 272; "—" when there is no version number.
    std::string versionHex() const;
    // Remotes whose short button packets the system's BTLE HID service drops, so that their keys
    // reach us only through the unified log.
    bool isKnownShortPacketBatch() const;
};

} // namespace tovaro
