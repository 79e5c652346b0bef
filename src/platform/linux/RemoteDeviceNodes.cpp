#include "platform/linux/RemoteDeviceNodes.h"

#include "core/Files.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <system_error>
#include <unistd.h>

namespace tovaro {

namespace {

// The value of `key` in a uevent file (KEY=value lines).
std::string ueventValue(const std::filesystem::path& file, const std::string& key)
{
    std::istringstream lines(files::read(file).value_or(""));
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(key + "=")) return line.substr(key.size() + 1);
    return {};
}

// Entries of a sysfs class folder whose name starts with `prefix`, in name order.
std::vector<std::filesystem::path> classEntries(const std::filesystem::path& folder, const std::string& prefix)
{
    std::vector<std::filesystem::path> out;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().filename().string().starts_with(prefix)) out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

std::vector<std::filesystem::path> RemoteDeviceNodes::find() const
{
    char hidID[32];
    std::snprintf(hidID, sizeof hidID, "0005:%08X:%08X", vendorID, productID);
    // An input device's PRODUCT is bus/vendor/product/version in lower-case hexadecimal.
    char product[32];
    std::snprintf(product, sizeof product, "5/%x/%x/", vendorID, productID);

    std::vector<std::filesystem::path> nodes;
    for (const auto& entry : classEntries(sysfs / "class/hidraw", "hidraw"))
        if (ueventValue(entry / "device/uevent", "HID_ID") == hidID) nodes.push_back(dev / entry.filename());
    for (const auto& entry : classEntries(sysfs / "class/input", "event"))
        if (ueventValue(entry / "device/uevent", "PRODUCT").starts_with(product))
            nodes.push_back(dev / "input" / entry.filename());
    return nodes;
}

Permissions::RemoteAccess RemoteDeviceNodes::access() const
{
    const auto nodes = find();
    if (nodes.empty()) return Permissions::RemoteAccess::unknown;
    for (const auto& node : nodes)
        if (::access(node.c_str(), R_OK) != 0) return Permissions::RemoteAccess::denied;
    return Permissions::RemoteAccess::granted;
}

} // namespace tovaro
