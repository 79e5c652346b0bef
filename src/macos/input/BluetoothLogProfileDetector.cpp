/*
 * Decides whether Bluetooth unified logging shows private data at debug level, using two
 * preference property lists. isInstalled loads both files through PropertyList, passes null for
 * any root that is not a dictionary, and hands them to hasDebugPrivateData. hasDebugPrivateData
 * checks the subsystem file's DEFAULT-OPTIONS first. Only if that fails does it check the managed
 * file's Subsystems → com.apple.bluetooth → DEFAULT-OPTIONS. Each options dictionary must have a
 * true Enable-Private-Data and a Level dictionary whose Enable string equals "Debug" in any letter
 * case.
 */
#include "macos/input/BluetoothLogProfileDetector.h"

#include "core/Text.h"
#include "macos/input/PropertyList.h"

namespace tovaro {

namespace {

constexpr const char* defaultOptionsKey = "DEFAULT-OPTIONS";
constexpr const char* privateDataKey = "Enable-Private-Data";
constexpr const char* levelKey = "Level";
constexpr const char* enableKey = "Enable";
constexpr const char* subsystemsKey = "Subsystems";
constexpr const char* bluetoothSubsystem = "com.apple.bluetooth";

// Property lists keep Booleans and numbers apart, but preference readers treat both as numbers:
// <true/> and any non-zero number count as true.
bool numberIsTrue(plist_t node)
{
    // A missing Enable-Private-Data key arrives here as null and counts as false.
    if (!node) return false;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return value != 0;
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return value != 0;
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return value != 0;
    }
    // Strings, dates and other node types never count as true, so a string "true" or "1" is
    // ignored.
    default:
        return false;
    }
}

} // namespace

bool BluetoothLogProfileDetector::isInstalled()
{
    return isInstalled(subsystemPlistPath, managedLoggingPlistPath);
}

bool BluetoothLogProfileDetector::isInstalled(
    const std::filesystem::path& subsystemPlist, const std::filesystem::path& managedPlist)
{
    auto subsystem = PropertyList::fromFile(subsystemPlist);
    auto managed = PropertyList::fromFile(managedPlist);
    return hasDebugPrivateData(
        subsystem.isDictionary() ? subsystem.get() : nullptr, managed.isDictionary() ? managed.get() : nullptr);
}

bool BluetoothLogProfileDetector::hasDebugPrivateData(plist_t subsystemPlist, plist_t managedPlist)
{
    // The subsystem file takes precedence: when it already enables debug private data, the managed
    // file is not examined.
    if (optionsEnableDebugPrivate(plistnode::dictionary(subsystemPlist, defaultOptionsKey))) return true;
    auto subsystems = plistnode::dictionary(managedPlist, subsystemsKey);
    auto bluetooth = plistnode::dictionary(subsystems, bluetoothSubsystem);
    if (!bluetooth) return false;
    return optionsEnableDebugPrivate(plistnode::dictionary(bluetooth, defaultOptionsKey));
}

bool BluetoothLogProfileDetector::optionsEnableDebugPrivate(plist_t options)
{
    if (!options) return false;
    plist_t privateData = plist_dict_get_item(options, privateDataKey);
    // Private data alone is not enough; Level.Enable must also read "Debug", so Enable = "Info"
    // with private data on still gives false.
    if (!numberIsTrue(privateData)) return false;
    auto level = plistnode::dictionary(options, levelKey);
    auto enable = plistnode::entry(level, enableKey, PLIST_STRING);
    return enable && text::caseInsensitiveEquals(plistnode::text(enable), "Debug");
}

} // namespace tovaro
