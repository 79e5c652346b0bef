#include "platform/linux/ShellCommandLine.h"

namespace tovaro {

std::string shellQuoted(std::string_view word)
{
    std::string out = "'";
    for (char c : word) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    out += '\'';
    return out;
}

std::string shellCommandLine(const std::vector<std::string>& words)
{
    std::string out;
    for (const std::string& word : words) {
        if (!out.empty()) out += ' ';
        out += shellQuoted(word);
    }
    return out;
}

} // namespace tovaro
