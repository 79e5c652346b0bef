#pragma once

#include "app/cli/Command.h"

#include <filesystem>
#include <optional>

namespace tovaro::cli {

// The "[--config FILE]" option shared by the commands that read the configuration.
// Throws UsageError for anything else on the command line.
std::optional<std::filesystem::path> parseConfigFileOption(const Arguments& arguments);

// Where the folder of a configuration file that does not exist yet comes from.
enum class ConfigFolder {
    // The file was named on the command line: a folder that is not there is more likely a
    // mistyped path than a wish for a new folder, so it is not made.
    mustExist,
    // The standard place, whose folder the first run makes.
    made,
};

// Checks that the configuration file can be used before the store touches it: an existing
// file must be a readable file, and the folder of a missing one must exist (or, for `made`, be
// creatable). Throws UsageError otherwise.
void checkConfigFile(const std::filesystem::path& file, ConfigFolder folder = ConfigFolder::mustExist);

} // namespace tovaro::cli
