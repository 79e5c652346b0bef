/*
 * Checks whether a text is an absolute URL and builds a percent-encoded file URL from a path. Both
 * scan byte by byte with ASCII-only tests, so the locale never changes the answer.
 */
#include "app/URLText.h"

#include <cctype>
#include <cstdio>

namespace tovaro {

namespace {

bool isAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool isHex(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Unreserved, general and sub-delimiters of a URL.
bool isURLCharacter(char c)
{
    if (isAlpha(c) || isDigit(c)) return true;
    static constexpr std::string_view allowed = "-._~:/?#[]@!$&'()*+,;=";
    return allowed.find(c) != std::string_view::npos;
}

} // namespace

bool isWellFormedURL(std::string_view text)
{
    const size_t colon = text.find(':');
    // A colon at index 0, or a first byte that is not a letter, fails at once; "a:" passes, since
    // both loops then have nothing to check.
    if (colon == std::string_view::npos || colon == 0 || !isAlpha(text[0])) return false;
    for (size_t i = 1; i < colon; ++i) {
        char c = text[i];
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return false;
    }
    for (size_t i = colon + 1; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // Needs two more bytes after the "%": in "x:%4" the check i+2 >= 4 fails the text.
            // "x:%41" passes, and the loop then skips past both digits.
            if (i + 2 >= text.size()) return false;
            if (!isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
            i += 2;
            continue;
        }
        if (!isURLCharacter(c)) return false;
    }
    return true;
}

std::string fileURL(const std::filesystem::path& path)
{
    std::string out = "file://";
    // Reading each byte as unsigned keeps %02X at two digits for bytes above 127, so the four-byte
    // buffer holds the three characters and the terminator; a space becomes %20.
    for (unsigned char c : path.string()) {
        if (isAlpha(static_cast<char>(c)) || isDigit(static_cast<char>(c)) || c == '-' || c == '.' || c == '_'
            || c == '~' || c == '/') {
            out.push_back(static_cast<char>(c));
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            out += escaped;
        }
    }
    return out;
}

} // namespace tovaro
