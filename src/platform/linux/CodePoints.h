#pragma once

#include "core/Text.h"

#include <string>
#include <string_view>

namespace tovaro {

// The code points of UTF-16 text (an unpaired surrogate becomes U+FFFD), for the posters that
// type one character at a time.
inline std::u32string codePoints(std::u16string_view units)
{
    const std::string utf8 = text::fromUTF16(units);
    std::u32string out;
    for (size_t i = 0; i < utf8.size();) {
        const text::CodePoint c = text::codePointAt(utf8, i);
        out.push_back(c.value);
        i += c.length;
    }
    return out;
}

} // namespace tovaro
