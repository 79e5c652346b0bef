#include "platform/linux/UdevRule.h"

#include "platform/linux/ShellCommandLine.h"

#include <cstdio>

namespace tovaro {

std::string UdevRule::text(std::uint16_t vendorID, std::uint16_t productID)
{
    char device[32];
    std::snprintf(device, sizeof device, "0005:%04X:%04X.*", vendorID, productID);
    return std::string("# Written by Tovaro: the user at the seat may create virtual input devices\n"
                       "# and read the voice remote's HID and event nodes.\n"
                       "KERNEL==\"uinput\", SUBSYSTEM==\"misc\", OPTIONS+=\"static_node=uinput\", TAG+=\"uaccess\"\n"
                       "SUBSYSTEM==\"hidraw\", KERNELS==\"")
        + device
        + "\", TAG+=\"uaccess\"\n"
          "SUBSYSTEM==\"input\", KERNEL==\"event*\", KERNELS==\""
        + device + "\", TAG+=\"uaccess\"\n";
}

std::string UdevRule::installCommand(
    const std::string& ruleText, const std::string& rulesFile, const std::string& udevadm)
{
    const std::string steps[] = {
        "umask 022",
        shellCommandLine({"printf", "%s", ruleText}) + " > " + shellQuoted(rulesFile),
        shellCommandLine({udevadm, "control", "--reload-rules"}),
        shellCommandLine({udevadm, "trigger", "--sysname-match=uinput"}),
        shellCommandLine({udevadm, "trigger", "--subsystem-match=hidraw"}),
        shellCommandLine({udevadm, "trigger", "--subsystem-match=input"}),
    };
    std::string command;
    for (const std::string& step : steps) command += (command.empty() ? "" : " && ") + step;
    return command;
}

} // namespace tovaro
