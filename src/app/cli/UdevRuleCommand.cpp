/*
 * Implements the `udev-rule` command, which takes no arguments and prints the text UdevRule builds
 * from RemoteButtonCatalog's vendor and product IDs.
 */
#include "app/cli/Command.h"

#include "model/RemoteButtonCatalog.h"
#include "platform/linux/UdevRule.h"

#include <ostream>

namespace tovaro::cli {

namespace {

constexpr const char* usage = "udev-rule  prints the udev rule that gives the user at the seat /dev/uinput and the "
                              "remote's hidraw and event nodes";

int runUdevRule(const Arguments& arguments, Io& io)
{
    if (!arguments.empty()) throw UsageError("unexpected argument '" + arguments.front() + "'");
    io.out << UdevRule::text(RemoteButtonCatalog::chromecastVID, RemoteButtonCatalog::chromecastPID);
    return 0;
}

const CommandRegistration registration("udev-rule", usage, runUdevRule);

} // namespace

} // namespace tovaro::cli
