#include "app/RelaunchCommand.h"

#include "app/AppTexts.h"

namespace tovaro {

RelaunchCommand RelaunchCommand::make(const std::filesystem::path& bundlePath, bool reopenSettings,
    DesktopFlavour flavour, const std::vector<std::string>& programArguments)
{
    if (flavour == DesktopFlavour::linuxDesktop) {
        // After the script: $0, then the program and its arguments, run as they are.
        std::vector<std::string> arguments{
            "-c", std::string(appTexts::relaunch::linuxScript), "sh", bundlePath.string()};
        arguments.insert(arguments.end(), programArguments.begin(), programArguments.end());
        if (reopenSettings) arguments.emplace_back(appTexts::switches::openSettings);
        return RelaunchCommand{std::string(appTexts::relaunch::shell), std::move(arguments)};
    }
    std::string script = "sleep 0.4; open -n \"$1\"";
    if (reopenSettings) script += appTexts::relaunch::reopenSettingsArguments;
    // After the script: $0 (the name the shell reports itself by), then $1, the bundle.
    return RelaunchCommand{std::string(appTexts::relaunch::shell), {"-c", script, "sh", bundlePath.string()}};
}

} // namespace tovaro
