#pragma once

#include "model/DesktopFlavour.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tovaro {

// The child process that starts a new instance of the application shortly after this one
// quits: a shell that waits 0.4 s and opens the bundle as a new instance, passing
// "--open-settings" when the settings window was on screen. The bundle path is handed to the
// shell as a positional parameter, never spliced into the command text, so no character in it
// (quote, "$", backtick, ...) can change what the shell runs.
//
// A Linux desktop has no bundles to open: there the shell runs the program itself (the bundle
// path is the program's) with `programArguments` (the services it was started with) and, as
// above, "--open-settings"; all of them are positional parameters too.
struct RelaunchCommand {
    std::string path;
    std::vector<std::string> arguments;

    static RelaunchCommand make(const std::filesystem::path& bundlePath, bool reopenSettings,
        DesktopFlavour flavour = DesktopFlavour::macOS, const std::vector<std::string>& programArguments = {});

    bool operator==(const RelaunchCommand&) const = default;
};

} // namespace tovaro
