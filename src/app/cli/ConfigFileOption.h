#pragma once

#include "app/cli/Command.h"

#include <filesystem>
#include <optional>

namespace tovaro::cli {

// The "[--config FILE]" option shared by the commands that read the configuration.
// Throws UsageError for anything else on the command line.
std::optional<std::filesystem::path> parseConfigFileOption(const Arguments& arguments);

// Checks that the configuration file can be used before the store touches it: an existing
// file must be a readable file, and the folder of a missing one must exist or be creatable.
// Throws UsageError otherwise.
void checkConfigFile(const std::filesystem::path& file);

} // namespace tovaro::cli
