#include "app/cli/Command.h"

#include <istream>
#include <ostream>

namespace tovaro::cli {

std::map<std::string, Command>& commands()
{
    static std::map<std::string, Command> table;
    return table;
}

namespace {

void printHelp(std::ostream& out)
{
    out << "usage: tovaro <command> [arguments]\n\ncommands:\n";
    for (auto& [name, command] : commands()) out << "  " << command.usage << "\n";
}

} // namespace

int runCommandLine(const Arguments& arguments, Io& io)
{
    if (!arguments.empty() && (arguments[0] == "help" || arguments[0] == "--help" || arguments[0] == "-h")) {
        printHelp(io.out);
        return 0;
    }
    // The program alone, or with only options, is the application as a person starts it.
    if (arguments.empty() || arguments[0].starts_with("--")) {
        Arguments runArguments{"run"};
        runArguments.insert(runArguments.end(), arguments.begin(), arguments.end());
        return runCommandLine(runArguments, io);
    }
    auto found = commands().find(arguments[0]);
    if (found == commands().end()) {
        io.err << "tovaro: unknown command '" << arguments[0] << "' (try: tovaro help)\n";
        return 2;
    }
    try {
        return found->second.run(Arguments(arguments.begin() + 1, arguments.end()), io);
    } catch (const UsageError& e) {
        io.err << "tovaro " << arguments[0] << ": " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        io.err << "tovaro " << arguments[0] << ": " << e.what() << "\n";
        return 2;
    }
}

} // namespace tovaro::cli
