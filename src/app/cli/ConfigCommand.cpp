/*
 * Prints the configuration as it is saved, on one line, after checking that its file is usable. A
 * folder named through --config must already exist, while the folder of the standard place is
 * created.
 */
#include "app/cli/Command.h"
#include "app/cli/ConfigFileOption.h"

#include "model/ConfigStore.h"

#include <ostream>

namespace tovaro::cli {

namespace {

int runConfig(const Arguments& arguments, Io& io)
{
    auto file = parseConfigFileOption(arguments);
    ConfigStore store(file);
    checkConfigFile(store.fileURL(), file ? ConfigFolder::mustExist : ConfigFolder::made);
    // Set before load, so that a broken file replaced during loading is reported on standard
    // error.
    store.onBrokenFileKept = [&](const std::filesystem::path& copy) {
        io.err << "tovaro config: " << store.fileURL().string()
               << " did not hold a valid configuration; it was kept as " << copy.string()
               << " and replaced by the defaults\n";
    };
    io.out << store.load().encodeLine() << "\n";
    return 0;
}

CommandRegistration registration("config",
    "config [--config FILE]  the configuration as it is saved, on one line (loading creates FILE in its folder, which "
    "must exist, or repairs it)",
    runConfig);

} // namespace

} // namespace tovaro::cli
