#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tovaro::run {

// The command line of `tovaro run`: which backend serves each platform service, where the
// transcript and the configuration go, and the application's own launch switches, which are
// passed on to it as they stand.
struct RunOptions {
    // "--remote bluez|none|demo|scenario:FILE". By default the real backends of each service, which
    // say in the signal log what they found and fall back where they must.
    std::string remote = "bluez";
    // "--events auto|uinput|x11|sim".
    std::string events = "auto";
    // "--audio auto|pulse|sim".
    std::string audio = "auto";
    // "--transcript FILE": the effects of the run as `tovaro simulate` writes them.
    std::optional<std::filesystem::path> transcript;
    // "--config FILE": the configuration file instead of the standard one.
    std::optional<std::filesystem::path> configFile;
    // The launch switches ("--open-popover", "--appearance dark", ...), in their order.
    std::vector<std::string> launchSwitches;
    // The service switches given ("--remote", "--config", ...), by name, in their order.
    std::vector<std::string> serviceSwitches;

    // Throws std::invalid_argument with the message for the person for anything that is not a
    // known option, an option given twice or an option without its value. The values of the
    // service switches are checked where the backends are chosen.
    static RunOptions parse(const std::vector<std::string>& arguments);

    // Whether `argument` is an option of the run (a service switch or a launch switch).
    static bool isRunOption(const std::string& argument);

    // Whether the remote is a scenario played to the application (demo or scenario:FILE): such a
    // run presses what the scenario says, and keeps its configuration apart from the person's.
    bool playsScenario() const;
};

} // namespace tovaro::run
