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

// Code-point level access for scanners that walk a UTF-8 string themselves.
struct CodePoint {
    char32_t value; // U+FFFD when the bytes are not valid UTF-8
    size_t length; // bytes taken, at least 1 (an invalid byte is taken alone)
    bool valid;
};
// The code point that starts at byte `index` (index < s.size()).
CodePoint codePointAt(std::string_view s, size_t index);
// The code point that ends right before byte `end` (0 < end <= s.size()); a stray continuation
// byte or a broken sequence comes back as one invalid byte.
CodePoint codePointBefore(std::string_view s, size_t end);
bool isLetter(char32_t c); // general category L*
bool isDecimalDigit(char32_t c); // general category Nd
// Upper case by the simple one-to-one Unicode mappings; invalid bytes are kept.
std::string upperCased(std::string_view s);
// Bytes from outside (a child's output) as text: every byte that is not part of valid UTF-8
// becomes U+FFFD; valid text comes back unchanged.
std::string replacingInvalidUTF8(std::string_view s);

} // namespace tovaro::text
