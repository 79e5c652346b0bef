// D-Bus addresses come from the environment (DBUS_SYSTEM_BUS_ADDRESS): any text must be read
// without failing.

#include "platform/linux/BluezBus.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto socket = tovaro::BluezBus::unixSocketOf(std::string(reinterpret_cast<const char*>(data), size));
    (void)socket;
    return 0;
}
