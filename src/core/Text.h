#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tovaro::text {

// Unicode helpers on UTF-8 strings. Invalid UTF-8 bytes count as one character each and are
// kept as they are, so no helper ever loses or invents bytes.

// Number of user-perceived characters (extended grapheme clusters).
size_t characterCount(std::string_view s);
// The first `count` user-perceived characters.
std::string characterPrefix(std::string_view s, size_t count);
// Removes white space and line breaks from both ends: Unicode space separators (Zs), tab,
// U+000A–U+000D, U+0085, U+2028 and U+2029.
std::string trimmed(std::string_view s);
bool isWhitespaceOrNewline(char32_t c);
// Case-insensitive comparison by Unicode case folding (with compatibility normalisation off).
std::string caseFolded(std::string_view s);
bool caseInsensitiveEquals(std::string_view a, std::string_view b);
bool caseInsensitiveContains(std::string_view haystack, std::string_view needle);
// True when the text holds only white space and line breaks (or nothing).
inline bool isBlank(std::string_view s) { return trimmed(s).empty(); }

// UTF-16 code units of a UTF-8 string (invalid bytes become U+FFFD).
std::u16string toUTF16(std::string_view s);
std::string fromUTF16(std::u16string_view s);
// Appends the UTF-8 encoding of a code point.
void appendUTF8(std::string& out, char32_t c);

} // namespace tovaro::text
