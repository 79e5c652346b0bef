/*
 * Maps exactly "macos" or "linux" to a DesktopFlavour; any other spelling, case included, is
 * refused.
 */
#include "app/cli/DesktopOption.h"

namespace tovaro::cli {

DesktopFlavour parseDesktopOption(const std::string& value)
{
    if (value == "macos") return DesktopFlavour::macOS;
    if (value == "linux") return DesktopFlavour::linuxDesktop;
    throw UsageError("--desktop is macos or linux, not '" + value + "'");
}

} // namespace tovaro::cli
