/*
 * Text helpers for UTF-8 strings, built on utf8proc's decoding, grapheme break, case and category
 * tables. decodeAt is the single decoder. It never fails, turning a malformed byte into a one-byte
 * invalid U+FFFD, so every loop advances by at least one byte. Character counts and prefixes walk
 * grapheme clusters through forEachCharacter; the other helpers walk code points. trimmed,
 * caseFolded and upperCased keep invalid bytes as they are, while toUTF16 and replacingInvalidUTF8
 * put U+FFFD in their place.
 */
#include "core/Text.h"

#include <utf8proc.h>

#include <cstdlib>
#include <memory>

namespace tovaro::text {

namespace {

struct Decoded {
    char32_t codePoint;
    size_t length; // bytes consumed, at least 1
    bool valid;
};

Decoded decodeAt(std::string_view s, size_t index)
{
    utf8proc_int32_t cp = 0;
    auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data() + index),
                              static_cast<utf8proc_ssize_t>(s.size() - index), &cp);
    // A decoding error, or an index at or past the end, gives the invalid result.
    if (n <= 0) return {0xFFFD, 1, false};
    return {static_cast<char32_t>(cp), static_cast<size_t>(n), true};
}

// Byte offsets where each grapheme cluster ends, walking at most `limit` clusters.
template <typename Visit>
void forEachCharacter(std::string_view s, Visit visit)
{
    // visit(start, end) gets the byte range of one cluster and returns false to stop the walk.
    // `state` carries utf8proc's break state from one code point to the next.
    utf8proc_int32_t state = 0;
    size_t index = 0;
    size_t clusterStart = 0;
    bool havePrevious = false;
    utf8proc_int32_t previous = 0;
    while (index < s.size()) {
        Decoded d = decodeAt(s, index);
        if (!d.valid) {
            // An invalid byte is a character of its own.
            if (havePrevious && !visit(clusterStart, index)) return;
            // Example: "a\xFFb" visits [0,1), then [1,2) for the bad byte, then [2,3) at the end,
            // so it counts 3.
            if (!visit(index, index + 1)) return;
            index += 1;
            clusterStart = index;
            havePrevious = false;
            state = 0;
            continue;
        }
        if (havePrevious &&
            utf8proc_grapheme_break_stateful(previous, static_cast<utf8proc_int32_t>(d.codePoint), &state)) {
            if (!visit(clusterStart, index)) return;
            clusterStart = index;
        }
        previous = static_cast<utf8proc_int32_t>(d.codePoint);
        havePrevious = true;
        index += d.length;
    }
    // The return value of this final visit is ignored.
    if (havePrevious) visit(clusterStart, index);
}

} // namespace

size_t characterCount(std::string_view s)
{
    size_t count = 0;
    forEachCharacter(s, [&](size_t, size_t) {
        ++count;
        return true;
    });
    return count;
}

std::string characterPrefix(std::string_view s, size_t count)
{
    if (count == 0) return {};
    size_t seen = 0;
    size_t end = 0;
    forEachCharacter(s, [&](size_t, size_t stop) {
        end = stop;
        // Example: count 2 on "ab c" stops after the second cluster, which ends at byte 2, giving
        // "ab". A string shorter than count is returned whole.
        return ++seen < count;
    });
    return std::string(s.substr(0, end));
}

bool isWhitespaceOrNewline(char32_t c)
{
    // Tab, the line-break controls and the line and paragraph separators are listed explicitly
    // because their category is not Zs. The range check keeps out-of-range values from reaching
    // utf8proc.
    if (c == 0x09 || (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029) return true;
    if (c > 0x10FFFF) return false;
    return utf8proc_category(static_cast<utf8proc_int32_t>(c)) == UTF8PROC_CATEGORY_ZS;
}

std::string trimmed(std::string_view s)
{
    size_t begin = 0;
    while (begin < s.size()) {
        Decoded d = decodeAt(s, begin);
        if (!d.valid || !isWhitespaceOrNewline(d.codePoint)) break;
        begin += d.length;
    }
    // Scan forward remembering where the last non-space character ended.
    size_t end = begin;
    size_t index = begin;
    while (index < s.size()) {
        Decoded d = decodeAt(s, index);
        // The index moves past the character before `end` is set, so `end` marks the byte just
        // after the last character that is not a space.
        index += d.length;
        if (!d.valid || !isWhitespaceOrNewline(d.codePoint)) end = index;
    }
    return std::string(s.substr(begin, end - begin));
}

std::string caseFolded(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    size_t index = 0;
    while (index < s.size()) {
        Decoded d = decodeAt(s, index);
        if (!d.valid) {
            out.push_back(s[index]);
            index += 1;
            continue;
        }
        utf8proc_int32_t buffer[8];
        int last = 0;
        auto n = utf8proc_decompose_char(static_cast<utf8proc_int32_t>(d.codePoint), buffer, 8,
                                         static_cast<utf8proc_option_t>(UTF8PROC_CASEFOLD), &last);
        // A negative n is an error. An n above 8 means the folding needs more room than the buffer
        // has. In both cases the original bytes are copied unchanged.
        if (n < 0 || n > 8) {
            out.append(s.substr(index, d.length));
        } else {
            for (utf8proc_ssize_t i = 0; i < n; ++i) appendUTF8(out, static_cast<char32_t>(buffer[i]));
        }
        index += d.length;
    }
    return out;
}

bool caseInsensitiveEquals(std::string_view a, std::string_view b) { return caseFolded(a) == caseFolded(b); }

bool caseInsensitiveContains(std::string_view haystack, std::string_view needle)
{
    // An empty needle matches any haystack, empty included.
    if (needle.empty()) return true;
    return caseFolded(haystack).find(caseFolded(needle)) != std::string::npos;
}

void appendUTF8(std::string& out, char32_t c)
{
    utf8proc_uint8_t bytes[4];
    auto n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(c), bytes);
    // Values that cannot be encoded, such as surrogates, are written as U+FFFD.
    if (n <= 0) n = utf8proc_encode_char(0xFFFD, bytes);
    out.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
}

std::u16string toUTF16(std::string_view s)
{
    std::u16string out;
    out.reserve(s.size());
    size_t index = 0;
    while (index < s.size()) {
        Decoded d = decodeAt(s, index);
        index += d.length;
        char32_t c = d.codePoint;
        // Example: U+1F600 minus 0x10000 is 0xF600, which splits into high 0xD800 + 0x3D = 0xD83D
        // and low 0xDC00 + 0x200 = 0xDE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

std::string fromUTF16(std::u16string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        // A high surrogate is joined only when a low surrogate follows it. Example: D83D DE00
        // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD; // lone surrogate
        }
        appendUTF8(out, c);
    }
    return out;
}

CodePoint codePointAt(std::string_view s, size_t index)
{
    Decoded d = decodeAt(s, index);
    return {d.codePoint, d.length, d.valid};
}

CodePoint codePointBefore(std::string_view s, size_t end)
{
    // A UTF-8 sequence is at most four bytes: find the lead byte among the last four.
    size_t start = end - 1;
    while (start > 0 && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    // Decoding from the chosen start must end exactly at `end`. Example: "é" is C3 A9; with end 2,
    // byte 1 is a continuation byte, so start moves to 0 and decodes two bytes.
    Decoded d = decodeAt(s, start);
    if (d.valid && start + d.length == end) return {d.codePoint, d.length, true};
    return {0xFFFD, 1, false};
}

bool isLetter(char32_t c)
{
    if (c > 0x10FFFF) return false;
    // Letters are the five L categories: upper, lower, title, modifier and other.
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
        return true;
    default:
        return false;
    }
}

bool isDecimalDigit(char32_t c)
{
    if (c > 0x10FFFF) return false;
    return utf8proc_category(static_cast<utf8proc_int32_t>(c)) == UTF8PROC_CATEGORY_ND;
}

std::string upperCased(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    size_t index = 0;
    while (index < s.size()) {
        Decoded d = decodeAt(s, index);
        if (!d.valid) {
            out.push_back(s[index]);
        } else {
            // utf8proc_toupper maps one code point to one, so uppercase forms that need several
            // code points are not expanded.
            appendUTF8(out, static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(d.codePoint))));
        }
        index += d.length;
    }
    return out;
}

std::string replacingInvalidUTF8(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    size_t index = 0;
    while (index < s.size()) {
        Decoded d = decodeAt(s, index);
        if (d.valid)
            out.append(s.substr(index, d.length));
        else
            appendUTF8(out, U'\uFFFD');
        // An invalid byte advances by one, so each bad byte becomes its own U+FFFD.
        index += d.length;
    }
    return out;
}

} // namespace tovaro::text
