#include "platform/linux/LinuxPermissions.h"

#include "core/Files.h"
#include "platform/EventPoster.h"
#include "platform/PrivilegedShell.h"
#include "platform/linux/UdevRule.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace tovaro {

namespace {

constexpr auto bluezTimeout = std::chrono::milliseconds(500);
constexpr const char* bluez = "org.bluez";
constexpr const char* accessDenied = "org.freedesktop.DBus.Error.AccessDenied";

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

LinuxPermissions::LinuxPermissions(Settings settings, const EventPoster& poster, PrivilegedShell& shell)
    : settings_(std::move(settings))
    , poster_(poster)
    , shell_(shell)
    , systemBus_(SdBusConnection::Bus::system, settings_.systemBusAddress, bluezTimeout)
{
    if (settings_.rulesFile.empty()) settings_.rulesFile = UdevRule::defaultRulesFile;
    if (settings_.udevadm.empty()) settings_.udevadm = UdevRule::defaultUdevadm;
}

Permissions::BluetoothAuthorization LinuxPermissions::bluetoothAuthorization() const
{
    const auto answer = systemBus_.ping(bluez, "/");
    if (answer.ok) return BluetoothAuthorization::allowedAlways;
    if (answer.errorName == accessDenied) return BluetoothAuthorization::denied;
    return BluetoothAuthorization::restricted;
}

std::vector<std::filesystem::path> LinuxPermissions::remoteNodes() const
{
    char hidID[32];
    std::snprintf(hidID, sizeof hidID, "0005:%08X:%08X", settings_.remoteVendorID, settings_.remoteProductID);
    // An input device's PRODUCT is bus/vendor/product/version in lower-case hexadecimal.
    char product[32];
    std::snprintf(product, sizeof product, "5/%x/%x/", settings_.remoteVendorID, settings_.remoteProductID);

    std::vector<std::filesystem::path> nodes;
    for (const auto& entry : classEntries(settings_.sysfs / "class/hidraw", "hidraw"))
        if (ueventValue(entry / "device/uevent", "HID_ID") == hidID) nodes.push_back(settings_.dev / entry.filename());
    for (const auto& entry : classEntries(settings_.sysfs / "class/input", "event"))
        if (ueventValue(entry / "device/uevent", "PRODUCT").starts_with(product))
            nodes.push_back(settings_.dev / "input" / entry.filename());
    return nodes;
}

Permissions::InputMonitoringAccess LinuxPermissions::inputMonitoringAccess() const
{
    const auto nodes = remoteNodes();
    if (nodes.empty()) return InputMonitoringAccess::unknown;
    for (const auto& node : nodes)
        if (::access(node.c_str(), R_OK) != 0) return InputMonitoringAccess::denied;
    return InputMonitoringAccess::granted;
}

void LinuxPermissions::offerRule()
{
    if (installing_) return;
    if (poster_.preflightPostEventAccess() && inputMonitoringAccess() != InputMonitoringAccess::denied) return;
    installing_ = true;
    const std::string command = UdevRule::installCommand(
        UdevRule::text(settings_.remoteVendorID, settings_.remoteProductID), settings_.rulesFile, settings_.udevadm);
    shell_.run(command, life_.guard([this](bool success, const std::string& message) {
        installing_ = false;
        if (onRuleInstallFinished) onRuleInstallFinished(success, message);
    }));
}

} // namespace tovaro
