#pragma once

#include <plist/plist.h>

#include <filesystem>

namespace tovaro {

// Tells whether the unified log shows private data at debug level for the Bluetooth subsystem:
// either through the system-wide preference file of that subsystem or through the managed
// logging preferences that an installed configuration profile leaves behind. Stateless; reads
// the files again on every call, so it may run on any thread.
class BluetoothLogProfileDetector {
public:
    static constexpr const char* subsystemPlistPath
        = "/Library/Preferences/Logging/Subsystems/com.apple.bluetooth.plist";
    static constexpr const char* managedLoggingPlistPath
        = "/Library/Managed Preferences/com.apple.system.logging.plist";

    // Reads both preference files at their system paths.
    static bool isInstalled();
    // The same on files elsewhere. A missing, unreadable or malformed file, or one whose root
    // is not a dictionary, counts as absent.
    static bool isInstalled(const std::filesystem::path& subsystemPlist, const std::filesystem::path& managedPlist);

    // Both arguments are parsed property lists, null when absent; a root that is not a
    // dictionary counts as absent.
    static bool hasDebugPrivateData(plist_t subsystemPlist, plist_t managedPlist);

private:
    static bool optionsEnableDebugPrivate(plist_t options);
};

} // namespace tovaro
