#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovaro {

// What a second start of the application says to the running one over the local socket, and
// the running one's answer. Each is one line of JSON: {"version":1,"arguments":[...]} and
// {"version":1,"accepted":true}. Whatever arrives there is read as untrusted: anything that is
// not exactly such a line, or is longer than maxSize, is refused.
namespace instanceMessage {

inline constexpr int version = 1;
// Bytes of one line, its newline included. A command line is far shorter.
inline constexpr std::size_t maxSize = 64 * 1024;

// The line of `arguments`, newline-terminated. Arguments that are not valid UTF-8 are written
// with replacement characters.
std::string encodeArguments(const std::vector<std::string>& arguments);
// The arguments of one line (with or without its newline); nothing for anything else.
std::optional<std::vector<std::string>> decodeArguments(std::string_view line);

std::string encodeAcceptance();
bool isAcceptance(std::string_view line);

} // namespace instanceMessage

} // namespace tovaro
