#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tovaro {

// The child process that starts a new instance of the application shortly after this one
// quits: a shell that waits 0.4 s and opens the bundle as a new instance, passing
// "--open-settings" when the settings window was on screen. The bundle path is handed to the
// shell as a positional parameter, never spliced into the command text, so no character in it
// (quote, "$", backtick, ...) can change what the shell runs.
struct RelaunchCommand {
    std::string path;
    std::vector<std::string> arguments;

    static RelaunchCommand make(const std::filesystem::path& bundlePath, bool reopenSettings);

    bool operator==(const RelaunchCommand&) const = default;
};

} // namespace tovaro
