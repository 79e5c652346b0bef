#pragma once

#include "platform/Permissions.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tovaro {

// Where the remote's device nodes are: its Bluetooth HID identity and the sysfs and /dev folders
// (the real ones unless a test points elsewhere).
struct RemoteDeviceNodes {
    std::uint16_t vendorID = 0;
    std::uint16_t productID = 0;
    std::filesystem::path sysfs = "/sys";
    std::filesystem::path dev = "/dev";

    // The remote's nodes (hidraw first, then event), found through sysfs.
    std::vector<std::filesystem::path> find() const;
    // Granted when every node can be read, denied when one cannot, unknown while the remote has
    // no nodes.
    Permissions::RemoteAccess access() const;
};

} // namespace tovaro
