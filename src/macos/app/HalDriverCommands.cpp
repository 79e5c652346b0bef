/*
 * Builds shell command strings that install or remove the plug-in bundle at installedPath and then
 * restart coreaudiod through launchctl kickstart. The steps are chained with &&, so the first
 * failing step stops the rest.
 */
#include "macos/app/HalDriverCommands.h"

namespace tovaro::halDriverCommands {

// Wraps the path in single quotes and turns each quote inside it into '\'' so the shell reads it
// as one word: a'b becomes 'a'\''b'.
std::string shellQuoted(std::string_view path)
{
    std::string out = "'";
    for (char c : path) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

std::string install(const std::filesystem::path& package)
{
    const std::string d = shellQuoted(installedPath);
    const std::string s = shellQuoted(package.string());
    return "mkdir -p /Library/Audio/Plug-Ins/HAL && rm -rf " + d + " && ditto " + s + " " + d
        + " && chown -R root:wheel " + d + " && chmod 755 " + d + " " + d + "/Contents " + d + "/Contents/MacOS " + d
        + "/Contents/MacOS/VendrelVirtualMic && chmod 644 " + d
        + "/Contents/Info.plist && launchctl kickstart -kp system/com.apple.audio.coreaudiod";
}

std::string uninstall()
{
    return "rm -rf " + shellQuoted(installedPath) + " && launchctl kickstart -kp system/com.apple.audio.coreaudiod";
}

} // namespace tovaro::halDriverCommands
