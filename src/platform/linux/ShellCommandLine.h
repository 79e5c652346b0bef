#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tovaro {

// Command lines for a POSIX shell built from argument lists, so that no path or text can change
// what the command does: each word is single-quoted (a single quote inside becomes '\'').
std::string shellQuoted(std::string_view word);
// The words quoted and joined by blanks: one simple command.
std::string shellCommandLine(const std::vector<std::string>& words);

} // namespace tovaro
