#include "core/Text.h"

#include <gtest/gtest.h>

using namespace tovaro::text;

TEST(Text, CharacterCountCountsGraphemeClusters)
{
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
    EXPECT_EQ(characterPrefix("中文输入", 2), "中文");
    EXPECT_EQ(characterPrefix("e\u0301x", 1), "e\u0301");
    EXPECT_EQ(characterPrefix("ab", 5), "ab");
    EXPECT_EQ(characterPrefix("ab", 0), "");
}

TEST(Text, TrimsUnicodeWhitespaceAndNewlines)
{
    EXPECT_EQ(trimmed("  hello \n"), "hello");
    EXPECT_EQ(trimmed("\t\u3000中文\u00A0\u2028"), "中文");
    EXPECT_EQ(trimmed("\u0085a b\r"), "a b");
    EXPECT_EQ(trimmed(" \n\t "), "");
    EXPECT_EQ(trimmed("\u200Bx"), "\u200Bx"); // zero-width space is not white space (Cf)
}

TEST(Text, CaseFoldingComparisons)
{
    EXPECT_TRUE(caseInsensitiveEquals("Chromecast", "CHROMECAST"));
    EXPECT_TRUE(caseInsensitiveEquals("Straße", "STRASSE"));
    EXPECT_TRUE(caseInsensitiveContains("Vendrel Remote Mic", "remote"));
    EXPECT_TRUE(caseInsensitiveContains("anything", ""));
    EXPECT_FALSE(caseInsensitiveContains("BlackHole 2ch", "vendrel"));
}

TEST(Text, UTF16RoundTrip)
{
    std::string s = "a中\U0001F600";
    auto u = toUTF16(s);
    EXPECT_EQ(u.size(), 4u);
    EXPECT_EQ(fromUTF16(u), s);
}
