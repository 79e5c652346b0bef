/*
 * The entry point hands the arguments after the program name and the standard streams to
 * runCommandLine and returns its status.
 */
#include "app/cli/Command.h"

#include <iostream>

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    tovaro::cli::Arguments arguments(argv + 1, argv + argc);
    tovaro::cli::Io io{std::cin, std::cout, std::cerr};
    int status = tovaro::cli::runCommandLine(arguments, io);
    std::cout.flush();
    return status;
}
