/*
 * runTovaro runs one argument list through cli::runCommandLine inside the test process. It feeds
 * the given text as standard input and returns the exit status with everything written to standard
 * output and standard error.
 */
#pragma once

#include "app/cli/Command.h"

#include <sstream>
#include <string>
#include <vector>

namespace tovaro::test {

// Runs one `tovaro` command line against string streams.
struct CliResult {
    int status = 0;
    std::string out;
    std::string err;
};

inline CliResult runTovaro(const std::vector<std::string>& arguments, const std::string& input = "")
{
    // With the default empty input, a command that reads standard input sees end of file at once.
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    cli::Io io{in, out, err};
    CliResult result;
    result.status = cli::runCommandLine(arguments, io);
    result.out = out.str();
    result.err = err.str();
    return result;
}

} // namespace tovaro::test
