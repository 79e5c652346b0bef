/*
 * Checks the UTF-8 text helpers against fixed inputs: counting and prefixing by grapheme cluster,
 * Unicode white-space trimming, case-folded comparison and upper-casing, UTF-16 round trips,
 * stepping by code point in both directions, letter and digit classes, and replacement of invalid
 * bytes. Throughout these cases a malformed byte is handled as a unit of its own rather than as an
 * error.
 */
#include "core/Text.h"

#include <gtest/gtest.h>

using namespace tovaro::text;

TEST(Text, CharacterCountCountsGraphemeClusters)
{
    // Each case pairs a UTF-8 input with its count of user-perceived characters. The combining
    // accent, the joined emoji, the two regional indicators and CR LF each collapse to one, while
    // each of the two invalid bytes counts alone.
    struct Case {
        const char* text;
        size_t count;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"中文输入", 4},
        {"e\u0301", 1},                                  // e + combining acute
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467", 1}, // family emoji (ZWJ sequence)
        {"\U0001F1E8\U0001F1F3", 1},                     // flag
        {"a\r\nb", 3},                                   // CR LF is one character
        {"\xFF\xFE", 2},                                 // invalid bytes count one each
    };
    for (auto& c : cases) EXPECT_EQ(characterCount(c.text), c.count) << c.text;
}

TEST(Text, CharacterPrefixNeverSplitsACluster)
{
    EXPECT_EQ(characterPrefix("abcdef", 3), "abc");
    // The count is in clusters, not bytes, so a prefix of 2 from the four CJK characters is 6
    // bytes long.
    EXPECT_EQ(characterPrefix("中文输入", 2), "中文");
    // A prefix of 1 keeps the combining accent with its base letter, so the result is 3 bytes
    // rather than 1.
    EXPECT_EQ(characterPrefix("e\u0301x", 1), "e\u0301");
    // A count past the end returns the whole string, and a count of 0 returns an empty one.
    EXPECT_EQ(characterPrefix("ab", 5), "ab");
    EXPECT_EQ(characterPrefix("ab", 0), "");
}

TEST(Text, TrimsUnicodeWhitespaceAndNewlines)
{
    EXPECT_EQ(trimmed("  hello \n"), "hello");
    // Trimming uses Unicode white space, so the ideographic space, the no-break space and the line
    // separator at the ends are removed too.
    EXPECT_EQ(trimmed("\t\u3000中文\u00A0\u2028"), "中文");
    EXPECT_EQ(trimmed("\u0085a b\r"), "a b");
    EXPECT_EQ(trimmed(" \n\t "), "");
    EXPECT_EQ(trimmed("\u200Bx"), "\u200Bx"); // zero-width space is not white space (Cf)
}

TEST(Text, CaseFoldingComparisons)
{
    EXPECT_TRUE(caseInsensitiveEquals("Chromecast", "CHROMECAST"));
    // Equality uses full case folding, so the sharp s matches the two letters SS.
    EXPECT_TRUE(caseInsensitiveEquals("Straße", "STRASSE"));
    EXPECT_TRUE(caseInsensitiveContains("Vendrel Remote Mic", "remote"));
    // An empty needle is contained in any text.
    EXPECT_TRUE(caseInsensitiveContains("anything", ""));
    EXPECT_FALSE(caseInsensitiveContains("BlackHole 2ch", "vendrel"));
}

TEST(Text, UTF16RoundTrip)
{
    std::string s = "a中\U0001F600";
    auto u = toUTF16(s);
    // The two BMP characters take one unit each and the emoji takes a surrogate pair: 1 + 1 + 2 =
    // 4.
    EXPECT_EQ(u.size(), 4u);
    EXPECT_EQ(fromUTF16(u), s);
}

TEST(Text, WalksCodePointsForwardAndBackward)
{
    // The byte offsets are: the ASCII letter at 0, the two-byte letter at 1, the three-byte
    // ideograph at 3 and the four-byte emoji at 6, for 10 bytes in all.
    std::string s = "a\u00E9\u4E2D\U0001F600";
    CodePoint c = codePointAt(s, 1);
    EXPECT_EQ(c.value, U'\u00E9');
    EXPECT_EQ(c.length, 2u);
    EXPECT_TRUE(c.valid);
    EXPECT_EQ(codePointAt(s, 3).value, U'\u4E2D');
    EXPECT_EQ(codePointAt(s, 6).value, U'\U0001F600');
    EXPECT_EQ(codePointAt(s, 6).length, 4u);

    EXPECT_EQ(codePointBefore(s, s.size()).value, U'\U0001F600');
    EXPECT_EQ(codePointBefore(s, s.size()).length, 4u);
    EXPECT_EQ(codePointBefore(s, 6).value, U'\u4E2D');
    EXPECT_EQ(codePointBefore(s, 3).value, U'\u00E9');
    EXPECT_EQ(codePointBefore(s, 1).value, U'a');

    // Broken sequences come back one invalid byte at a time.
    std::string broken = "x\xE4\xB8";
    // The lead byte promises three bytes but only two remain, so it decodes as a single invalid
    // byte.
    EXPECT_FALSE(codePointAt(broken, 1).valid);
    EXPECT_EQ(codePointAt(broken, 1).length, 1u);
    EXPECT_FALSE(codePointBefore(broken, 3).valid);
    EXPECT_EQ(codePointBefore(broken, 3).length, 1u);
    std::string strays = "\x80\x80\x80\x80\x80";
    // A run of continuation bytes with no lead byte also comes back invalid when stepping
    // backward.
    EXPECT_FALSE(codePointBefore(strays, 5).valid);
    EXPECT_FALSE(codePointBefore(std::string("\xFF"), 1).valid);
}

TEST(Text, ClassifiesLettersAndDigits)
{
    // The letter categories include the modifier letter and the Hebrew letter. The combining mark,
    // the Roman numeral and a value above U+10FFFF are not letters.
    for (char32_t c : {U'a', U'Z', U'\u00E9', U'\u4E2D', U'\u02B0', U'\u05D0'}) EXPECT_TRUE(isLetter(c)) << uint32_t(c);
    for (char32_t c : {U'1', U'_', U' ', U'\u0301', U'\u2160', U'-', char32_t(0x110000)})
        EXPECT_FALSE(isLetter(c)) << uint32_t(c);
    // Only decimal digits count, from any script. The superscript two and the Roman numeral are
    // other kinds of number.
    for (char32_t c : {U'0', U'9', U'\u0663', U'\uFF11'}) EXPECT_TRUE(isDecimalDigit(c)) << uint32_t(c);
    for (char32_t c : {U'a', U'\u00B2', U'\u2160', U'\u4E00', char32_t(0x110000)})
        EXPECT_FALSE(isDecimalDigit(c)) << uint32_t(c);
}

TEST(Text, UpperCasesBySimpleMappings)
{
    EXPECT_EQ(upperCased("0a1b-cdef"), "0A1B-CDEF");
    EXPECT_EQ(upperCased("\u00E9t\u00E9"), "\u00C9T\u00C9");
    EXPECT_EQ(upperCased("\u4E2D1"), "\u4E2D1");
    // The invalid byte passes through untouched while the letters around it are upper-cased.
    EXPECT_EQ(upperCased("a\xFF"
                         "b"),
        "A\xFF"
        "B");
    EXPECT_EQ(upperCased(""), "");
}

TEST(Text, ReplacesEveryByteOutsideValidUTF8)
{
    EXPECT_EQ(replacingInvalidUTF8("plain \u4E2D\u6587 text"), "plain \u4E2D\u6587 text");
    // Each invalid byte becomes one U+FFFD, which takes three bytes in the output.
    EXPECT_EQ(replacingInvalidUTF8("a\xFF"
                                   "b"),
        "a\uFFFD"
        "b");
    // A sequence cut short and a stray continuation byte.
    EXPECT_EQ(replacingInvalidUTF8("\xE4\xB8"), "\uFFFD\uFFFD");
    EXPECT_EQ(replacingInvalidUTF8("\x80z"), "\uFFFDz");
    // An embedded NUL is valid UTF-8 and is kept, so the input is passed as a view with an
    // explicit length.
    EXPECT_EQ(replacingInvalidUTF8(std::string_view("\0x", 2)), std::string("\0x", 2));
    EXPECT_EQ(replacingInvalidUTF8(""), "");
}
