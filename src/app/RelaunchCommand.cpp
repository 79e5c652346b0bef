#include "app/RelaunchCommand.h"

#include "app/AppTexts.h"

namespace tovaro {

RelaunchCommand RelaunchCommand::make(const std::filesystem::path& bundlePath, bool reopenSettings)
{
    std::string script = "sleep 0.4; open -n \"$1\"";
    if (reopenSettings) script += appTexts::relaunch::reopenSettingsArguments;
    // After the script: $0 (the name the shell reports itself by), then $1, the bundle.
    return RelaunchCommand{std::string(appTexts::relaunch::shell), {"-c", script, "sh", bundlePath.string()}};
}

} // namespace tovaro
