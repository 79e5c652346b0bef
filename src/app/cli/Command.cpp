#include "app/cli/Command.h"

#include "app/cli/Version.h"

#include <istream>
#include <ostream>

namespace tovaro::cli {

std::map<std::string, Command>& commands()
{
    static std::map<std::string, Command> table;
    return table;
}

namespace {

// The two that are no subcommand of their own: they speak about the program.
constexpr const char* helpUsage = "help [COMMAND]  the commands, or one command's usage";
constexpr const char* versionUsage = "--version  the program's version";

void printHelp(std::ostream& out)
{
    out << "usage: tovaro <command> [arguments]\n\ncommands:\n";
    for (auto& [name, command] : commands()) out << "  " << command.usage << "\n";
    out << "  " << helpUsage << "\n  " << versionUsage << "\n";
}

int runHelp(const Arguments& arguments, Io& io)
{
    if (arguments.empty()) {
        printHelp(io.out);
        return 0;
    }
    if (arguments.size() > 1) throw UsageError("unexpected argument '" + arguments[1] + "'");
    const std::string& name = arguments[0];
    if (name == "help") {
        io.out << "usage: tovaro " << helpUsage << "\n";
        return 0;
    }
    auto found = commands().find(name);
    if (found == commands().end()) throw UsageError("unknown command '" + name + "' (try: tovaro help)");
    io.out << "usage: tovaro " << found->second.usage << "\n";
    return 0;
}

int runVersion(const Arguments& arguments, Io& io)
{
    if (!arguments.empty()) throw UsageError("unexpected argument '" + arguments[0] + "'");
    io.out << "tovaro " << version << "\n";
    return 0;
}

// Every failure of a command reaches the person the same way: "tovaro NAME: what went wrong" on
// standard error and status 2, whichever kind of exception carried it.
int runReporting(const std::string& name, CommandFunction run, const Arguments& arguments, Io& io)
{
    try {
        return run(arguments, io);
    } catch (const std::exception& e) {
        io.err << "tovaro " << name << ": " << e.what() << "\n";
        return 2;
    }
}

} // namespace

int runCommandLine(const Arguments& arguments, Io& io)
{
    const Arguments rest = arguments.empty() ? Arguments() : Arguments(arguments.begin() + 1, arguments.end());
    if (!arguments.empty() && (arguments[0] == "help" || arguments[0] == "--help" || arguments[0] == "-h"))
        return runReporting("help", runHelp, rest, io);
    if (!arguments.empty() && arguments[0] == "--version") return runReporting("--version", runVersion, rest, io);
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
    return runReporting(arguments[0], found->second.run, rest, io);
}

} // namespace tovaro::cli
