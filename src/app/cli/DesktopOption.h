#pragma once

#include "app/cli/Command.h"
#include "model/DesktopFlavour.h"

#include <string>

namespace tovaro::cli {

// The value of "--desktop macos|linux", shared by the commands that run the simulated machine:
// whose desktop it is. Throws UsageError for any other value.
DesktopFlavour parseDesktopOption(const std::string& value);

} // namespace tovaro::cli
