#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace tovaro {

// What a HID report descriptor says about the device as a whole: the usage of its first
// top-level collection (the device's primary usage, as the platform's HID properties name it)
// and whether its reports are numbered (then every report starts with its report id).
struct HidReportDescriptor {
    std::optional<uint16_t> primaryUsagePage;
    std::optional<uint16_t> primaryUsage;
    bool usesReportIds = false;
    // False when an item ran past the end of the descriptor; what came before it still counts.
    bool complete = true;

    // Reads the short and long items of a descriptor (outside input: any bytes are accepted).
    static HidReportDescriptor parse(std::span<const uint8_t> bytes);
};

} // namespace tovaro
