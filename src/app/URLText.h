#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tovaro {

// True when `text` forms an absolute URL: a scheme (a letter, then letters, digits, "+", "-" or
// "."), a colon, and only characters a URL may carry (ASCII, no blanks or control characters,
// "%" only before two hexadecimal digits).
bool isWellFormedURL(std::string_view text);

// The file URL of an absolute path ("file:///a%20b"): every byte but letters, digits, "-", ".",
// "_", "~" and "/" percent-encoded.
std::string fileURL(const std::filesystem::path& path);

} // namespace tovaro
