#pragma once

#include <iosfwd>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace tovaro::cli {

// Streams of one command run; tests run commands against string streams.
struct Io {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
};

using Arguments = std::vector<std::string>;
using CommandFunction = int (*)(const Arguments& arguments, Io& io);

struct Command {
    std::string usage;   // one line, shown by `tovaro help`
    CommandFunction run;
};

// Bad input from the command line (unknown option, malformed value, unreadable file): the
// message goes to standard error and the program exits with status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::map<std::string, Command>& commands();

// Each subcommand file registers itself with one static instance of this.
struct CommandRegistration {
    CommandRegistration(const std::string& name, std::string usage, CommandFunction run)
    {
        commands()[name] = Command{std::move(usage), run};
    }
};

// Small helpers for the subcommands' own option parsing.
class OptionReader {
public:
    explicit OptionReader(const Arguments& arguments) : arguments_(arguments) {}
    bool done() const { return index_ >= arguments_.size(); }
    const std::string& peek() const { return arguments_[index_]; }
    const std::string& next() { return arguments_[index_++]; }
    // The value after an option such as "--config FILE".
    std::string value(const std::string& option)
    {
        if (done()) throw UsageError(option + " needs a value");
        return next();
    }

private:
    const Arguments& arguments_;
    size_t index_ = 0;
};

int runCommandLine(const Arguments& arguments, Io& io);

} // namespace tovaro::cli
