// HID report descriptors come from the device (outside input): any bytes must parse without
// reading past the end.

#include "platform/linux/HidReportDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto descriptor = tovaro::HidReportDescriptor::parse(std::span<const uint8_t>(data, size));
    (void)descriptor;
    return 0;
}
