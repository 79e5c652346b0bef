#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace tovaro {

// Turns one input report of the remote into the HID usage it stands for, whichever channel the
// report came by (the HID device, or the unified log on firmware whose short key packets the
// Bluetooth LE server does not pass on). Stateless; safe on any thread and on any bytes.
class HidUsageDecoder {
public:
    // The report's payload without the report id in front. 0 means every key was released.
    // Nothing for a report this remote does not send or a key index the catalog does not know.
    static std::optional<uint16_t> decodeUsage(int64_t reportID, std::span<const uint8_t> bytes);
};

} // namespace tovaro
