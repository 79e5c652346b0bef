#pragma once

#include <cstdint>
#include <string>

namespace tovaro {

// The udev rule that lets the user at the seat post synthetic input and read the remote:
// /dev/uinput and the remote's hidraw and event nodes get the "uaccess" tag, so logind gives the
// active session's user access to them. The remote is matched by its HID device name
// ("0005:VVVV:PPPP.NNNN", Bluetooth), which stays the same whichever node BlueZ makes for it.
struct UdevRule {
    static constexpr const char* defaultRulesFile = "/etc/udev/rules.d/70-tovaro.rules";
    static constexpr const char* defaultUdevadm = "/usr/bin/udevadm";

    // The rule file's text for the remote with this vendor and product.
    static std::string text(std::uint16_t vendorID, std::uint16_t productID);
    // The administrator's command that writes the rule file (mode 0644), reloads udev's rules
    // and applies them to the devices that exist now. Every path and the rule text are quoted
    // words.
    static std::string installCommand(const std::string& ruleText, const std::string& rulesFile = defaultRulesFile,
        const std::string& udevadm = defaultUdevadm);
};

} // namespace tovaro
