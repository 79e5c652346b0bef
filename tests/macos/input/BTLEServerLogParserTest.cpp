/*
 * Checks BTLEServerLogParser against hand-written log lines, mostly through table rows that
 * prepend a realistic log prefix and compare the whole parse result with an expected
 * ParsedBTLELogLine or std::nullopt. The rows pin down two line shapes. One is an input report for
 * a decimal ID, written in an angle form, a braced form with a bytes field, or as a redacted
 * <private> value. The other is a GATT dispatch that names a device token, which comes back
 * upper-cased. Further tests call bytesField, decodeHex and formatHex directly, feed very long and
 * malformed lines, and check how parsed lines compare.
 */
#include "macos/input/BTLEServerLogParser.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace tovaro;
using namespace std::string_literals;

namespace {

using Bytes = std::vector<uint8_t>;
using Line = ParsedBTLELogLine;

// A realistic unified-log prefix; the parser must not care about it.
const std::string prefix = "2026-12-13 10:15:02.123456+0000 0x1a2b     Default     0x0    123    0    BTLEServer: ";

// Prepends the shared prefix, so every table row also shows that the marker is found after
// unrelated leading text, not only at the start of the line.
std::optional<Line> parse(const std::string& body)
{
    return BTLEServerLogParser::parse(prefix + body);
}

// One table row: a label for failure output, the line body without the prefix, and the expected
// result, where std::nullopt means the line must be rejected.
struct ParseCase {
    const char* name;
    std::string line;
    std::optional<Line> expected;
};

// SCOPED_TRACE adds the row's name to any failure inside the loop, and the streamed line shows the
// exact input, so a failing row is easy to find among many.
void checkCases(const std::vector<ParseCase>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse(c.line), c.expected) << c.line;
    }
}

} // namespace

// After the report marker come '#', decimal digits and a colon. The braced form needs 0x before
// its digits, the digits must pair into whole bytes, and an unclosed brace fails the line. In the
// row 'word inside a longer word', mybytes is not the bytes field, so the later bytes = 0x04 is
// read.
TEST(BTLEServerLogParser, ReadsTheDocumentedReportLines)
{
    checkCases({
        {"braced one byte", "Updated input report for ID #1: {length = 1, bytes = 0x03}", Line::report(1, {0x03})},
        {"braced two bytes", "Updated input report for ID #1: {length = 2, bytes = 0x0000}",
            Line::report(1, {0x00, 0x00})},
        {"braced index second", "Updated input report for ID #1: {length = 2, bytes = 0x0007}",
            Line::report(1, {0x00, 0x07})},
        {"angle", "Updated input report for ID #2: <e900>", Line::report(2, {0xE9, 0x00})},
        {"angle with blank", "Updated input report for ID #2: <e9 00>", Line::report(2, {0xE9, 0x00})},
        {"redacted", "Updated input report for ID #1: <private>", Line::redacted(1)},
        {"redacted after blanks", "Updated input report for ID #12:   <private>", Line::redacted(12)},
        {"no colon", "Updated input report for ID #1 <03>", std::nullopt},
        {"no digits", "Updated input report for ID #: <03>", std::nullopt},
        {"no 0x prefix", "Updated input report for ID #1: {length = 1, bytes = 03}", std::nullopt},
        {"odd digits", "Updated input report for ID #1: <031>", std::nullopt},
        {"empty hex", "Updated input report for ID #1: <>", std::nullopt},
        {"word inside a longer word", "Updated input report for ID #1: {mybytes = 0x01, bytes = 0x04}",
            Line::report(1, {0x04})},
        {"unbalanced brace", "Updated input report for ID #1: {length = 1, bytes = 0x03", std::nullopt},
    });
}

// Hex digits and hyphens pass in the quoted device token, while 'g', a blank, or a non-ASCII
// character rejects the line, as does an empty or unclosed token. Text after the closing quote,
// such as a handle, is ignored. Only the notification and indication wordings, in exact case,
// count as dispatch lines.
TEST(BTLEServerLogParser, ReadsDispatchLinesAndUpperCasesTheDevice)
{
    checkCases({
        {"notification", "Dispatching GATT notification for device \"0a1b2c3d-0000-4000-8000-00aabbccddee\"",
            Line::dispatch("0A1B2C3D-0000-4000-8000-00AABBCCDDEE")},
        {"indication", "Dispatching GATT indication for device \"abcdef-09\" with handle 0x2a",
            Line::dispatch("ABCDEF-09")},
        {"letter g", "Dispatching GATT indication for device \"0a1b2c3g\"", std::nullopt},
        {"no closing quote", "Dispatching GATT notification for device \"0A1B2C3D", std::nullopt},
        {"empty token", "Dispatching GATT notification for device \"\"", std::nullopt},
        {"blank inside", "Dispatching GATT notification for device \"0A1B 2C3D\"", std::nullopt},
        {"non-ASCII inside", "Dispatching GATT notification for device \"0A1B\u00E92C3D\"", std::nullopt},
        {"marker without quote", "Dispatching GATT notification for device 0A1B2C3D", std::nullopt},
        {"unrelated", "Dispatching GATT read response for device \"0A1B2C3D\"", std::nullopt},
        {"marker is case-sensitive", "dispatching GATT notification for device \"0A1B\"", std::nullopt},
    });
}

// When a line holds both markers, the dispatch result decides even if the report comes first. A
// failed dispatch gives std::nullopt with no fallback to the report: in 'broken dispatch' the
// token x is not a hex digit. In the last two rows the indication token decides, although the
// notification marker stands earlier.
TEST(BTLEServerLogParser, ADispatchMarkerWinsOverAReportMarker)
{
    checkCases({
        {"report first", "Updated input report for ID #1: <03> Dispatching GATT notification for device \"ab\"",
            Line::dispatch("AB")},
        {"dispatch first", "Dispatching GATT indication for device \"cd\" Updated input report for ID #1: <03>",
            Line::dispatch("CD")},
        // A broken dispatch line does not fall back to the report it also quotes.
        {"broken dispatch", "Updated input report for ID #1: <03> Dispatching GATT notification for device \"x\"",
            std::nullopt},
        // The indication marker is tried before the notification marker, wherever each stands.
        {"indication before notification",
            "Dispatching GATT notification for device \"11\" Dispatching GATT indication for device \"22\"",
            Line::dispatch("22")},
        {"invalid indication decides",
            "Dispatching GATT notification for device \"11\" "
            "Dispatching GATT indication for device \"zz\"",
            std::nullopt},
    });
}

// 9223372036854775807 is the largest int64_t and still fits, while one more overflows and rejects
// the line. Leading zeros do not count toward overflow, so thirty zeros followed by a 7 read as 7.
// The colon must follow the ASCII digits at once; a blank, CR LF, a fullwidth digit or a combining
// mark there rejects the line.
TEST(BTLEServerLogParser, ReadsTheReportIDAsASigned64BitDecimal)
{
    checkCases({
        {"zero", "Updated input report for ID #0: <01>", Line::report(0, {0x01})},
        {"leading zeros", "Updated input report for ID #0002: <01>", Line::report(2, {0x01})},
        {"largest", "Updated input report for ID #9223372036854775807: <01>",
            Line::report(9223372036854775807, {0x01})},
        {"one past the largest", "Updated input report for ID #9223372036854775808: <01>", std::nullopt},
        {"far too long", "Updated input report for ID #" + std::string(40, '9') + ": <01>", std::nullopt},
        {"long run of zeros still fits", "Updated input report for ID #" + std::string(30, '0') + "7: <01>",
            Line::report(7, {0x01})},
        {"sign is not a digit", "Updated input report for ID #-1: <01>", std::nullopt},
        {"fullwidth digit ends the run", "Updated input report for ID #1\uFF12: <01>", std::nullopt},
        {"combining mark on the last digit", "Updated input report for ID #12\u0301: <01>", std::nullopt},
        {"combining mark on the colon", "Updated input report for ID #1:\u0301<01>", std::nullopt},
        {"CR LF after the digits", "Updated input report for ID #1\r\n: <01>", std::nullopt},
        {"line ends after digits", "Updated input report for ID #1", std::nullopt},
        {"line ends after marker", "Updated input report for ID #", std::nullopt},
        {"blank before colon", "Updated input report for ID #1 : <01>", std::nullopt},
    });
}

// Unicode white space between the colon and the value is skipped, including no-break space,
// ideographic space, line separator and NEL. Zero-width space does not count as white space. A
// line that ends in white space or at the colon has no value.
TEST(BTLEServerLogParser, SkipsAnyWhiteSpaceAfterTheColon)
{
    checkCases({
        {"none", "Updated input report for ID #1:<03>", Line::report(1, {0x03})},
        {"tab", "Updated input report for ID #1:\t<03>", Line::report(1, {0x03})},
        {"newlines", "Updated input report for ID #1:\r\n\n\v\f<03>", Line::report(1, {0x03})},
        {"no-break space", "Updated input report for ID #1:\u00A0<03>", Line::report(1, {0x03})},
        {"ideographic space", "Updated input report for ID #1:\u3000{bytes = 0x03}", Line::report(1, {0x03})},
        {"line separator", "Updated input report for ID #1:\u2028\u0085<private>", Line::redacted(1)},
        {"zero-width space is no white space", "Updated input report for ID #1:\u200B<03>", std::nullopt},
        {"only white space", "Updated input report for ID #1:  \t ", std::nullopt},
        {"nothing after colon", "Updated input report for ID #1:", std::nullopt},
    });
}

// Inside the brackets only the ASCII blank is dropped before decoding; a tab or no-break space
// stays and fails the hex decode. The first '>' ends the value, so '<e9>00>' gives one byte and
// later text is ignored. '<private>' matches as an exact, case-sensitive prefix.
TEST(BTLEServerLogParser, ReadsTheAngleForm)
{
    checkCases({
        {"upper and lower digits", "Updated input report for ID #2: <aBcD>", Line::report(2, {0xAB, 0xCD})},
        {"blanks anywhere", "Updated input report for ID #2: < e 9 0 0 >", Line::report(2, {0xE9, 0x00})},
        {"only blanks", "Updated input report for ID #2: <   >", std::nullopt},
        {"tab inside stays and fails", "Updated input report for ID #2: <e9\t00>", std::nullopt},
        {"no-break space inside fails", "Updated input report for ID #2: <e9\u00A000>", std::nullopt},
        {"trailing text ignored", "Updated input report for ID #2: <e900> (length 2) <zz>",
            Line::report(2, {0xE9, 0x00})},
        {"no closing bracket", "Updated input report for ID #2: <e900", std::nullopt},
        {"0x inside brackets", "Updated input report for ID #2: <0xe9>", std::nullopt},
        {"private needs its brackets", "Updated input report for ID #2: <privat>", std::nullopt},
        {"private prefix is enough", "Updated input report for ID #2: <private>trailing", Line::redacted(2)},
        {"private is case-sensitive", "Updated input report for ID #2: <PRIVATE>", std::nullopt},
        {"plain digits without brackets", "Updated input report for ID #2: e900", std::nullopt},
        {"first > closes", "Updated input report for ID #2: <e9>00>", Line::report(2, {0xE9})},
    });
}

// Braces must balance, nested ones included, and text after the closing brace is ignored. A bytes
// word counts only when the character before it is not a Unicode letter, digit or underscore and
// '=' follows after optional blanks. The first counting word decides even when its value then
// fails, as 'first counting word decides' shows. The 0x prefix is case-insensitive, and blanks
// between digits are dropped.
TEST(BTLEServerLogParser, ReadsTheBracedForm)
{
    checkCases({
        {"upper-case prefix", "Updated input report for ID #1: {length = 1, bytes = 0X0a}", Line::report(1, {0x0A})},
        {"no blanks", "Updated input report for ID #1: {bytes=0x03}", Line::report(1, {0x03})},
        {"field first then more", "Updated input report for ID #1: {bytes = 0x0304, length = 2}",
            Line::report(1, {0x03, 0x04})},
        {"blanks inside digits", "Updated input report for ID #1: {bytes = 0x03 04}", Line::report(1, {0x03, 0x04})},
        {"trailing blank before brace", "Updated input report for ID #1: {bytes = 0x03 }", Line::report(1, {0x03})},
        {"nested braces skipped", "Updated input report for ID #1: {meta = {a = 1}, bytes = 0x05}",
            Line::report(1, {0x05})},
        {"field inside nested braces counts", "Updated input report for ID #1: {meta = {bytes = 0x06}}",
            Line::report(1, {0x06})},
        {"underscore before word", "Updated input report for ID #1: {raw_bytes = 0x01, bytes = 0x02}",
            Line::report(1, {0x02})},
        {"digit before word", "Updated input report for ID #1: {2bytes = 0x01, bytes = 0x02}", Line::report(1, {0x02})},
        {"non-ASCII letter before word", "Updated input report for ID #1: {\u00E9bytes = 0x01, bytes = 0x02}",
            Line::report(1, {0x02})},
        {"punctuation before word counts", "Updated input report for ID #1: {.bytes = 0x01, bytes = 0x02}",
            Line::report(1, {0x01})},
        {"word without equals passed over", "Updated input report for ID #1: {bytes: 0x01, bytes = 0x02}",
            Line::report(1, {0x02})},
        {"longer word after passed over", "Updated input report for ID #1: {bytesize = 0x01, bytes = 0x02}",
            Line::report(1, {0x02})},
        {"only non-counting words", "Updated input report for ID #1: {mybytes = 0x01}", std::nullopt},
        {"no word", "Updated input report for ID #1: {length = 1}", std::nullopt},
        {"word outside the braces", "Updated input report for ID #1: {length = 1} bytes = 0x01", std::nullopt},
        {"first counting word decides", "Updated input report for ID #1: {bytes = 03, bytes = 0x02}", std::nullopt},
        {"empty digits", "Updated input report for ID #1: {bytes = 0x}", std::nullopt},
        {"empty digits before comma", "Updated input report for ID #1: {bytes = 0x, length = 0}", std::nullopt},
        {"bad digit", "Updated input report for ID #1: {bytes = 0x0g}", std::nullopt},
        {"unbalanced nested", "Updated input report for ID #1: {a = {bytes = 0x01}", std::nullopt},
        {"trailing text ignored", "Updated input report for ID #1: {bytes = 0x01} {oops", Line::report(1, {0x01})},
        {"other opening character", "Updated input report for ID #1: [bytes = 0x01]", std::nullopt},
    });
}

// bytesField gives the raw digits after 0x up to the next ',' or closing brace, blanks included
// and not yet decoded. So '0x1 2 ' gives '1 2 ', and '0x' gives an empty string rather than
// std::nullopt. A missing brace, 0x or field gives std::nullopt.
TEST(BTLEServerLogParser, BytesFieldReturnsTheDigitsOfTheField)
{
    struct Case {
        std::string value;
        std::optional<std::string> expected;
    } cases[] = {
        {"{length = 1, bytes = 0x03}", "03"}, {"{bytes = 0xABCD}", "ABCD"}, {"{bytes =\n\t0x1 2 }", "1 2 "},
        {"{bytes = 0x12,}", "12"}, {"{bytes = 0x}", ""}, {"{bytes = 0x12", std::nullopt},
        {"{bytes = 12}", std::nullopt}, {"{}", std::nullopt}, {"{bytes}", std::nullopt}, {"{bytes = }", std::nullopt},
        {"", std::nullopt}, {"bytes = 0x12", std::nullopt},
        {"{\u4E2Dbytes = 0x01, bytes = 0x02}", "02"}, // a CJK character is a letter
        {"{\u0663bytes = 0x01, bytes = 0x02}", "02"}, // Arabic-Indic digit three
        {"{\xFF"
         "bytes = 0x01}",
            "01"}, // an invalid byte is neither
    };
    for (const auto& c : cases) {
        auto field = BTLEServerLogParser::detail::bytesField(c.value);
        // The returned view is copied into a std::string so that the optional compares by content
        // with the expected text.
        EXPECT_EQ(field ? std::optional<std::string>(std::string(*field)) : std::nullopt, c.expected) << c.value;
    }
}

TEST(BTLEServerLogParser, IgnoresLinesWithoutAMarker)
{
    // Without an exact marker no line parses: wrong case, a missing '#' and markers cut short all
    // give std::nullopt.
    for (std::string line : {std::string(), std::string("BTLEServer: (CoreBluetooth) Connected to device"),
             std::string("updated input report for id #1: <03>"), std::string("Updated input report for ID 1: <03>"),
             std::string("Updated input report"), std::string("Dispatching GATT ")}) {
        EXPECT_EQ(BTLEServerLogParser::parse(line), std::nullopt) << line;
    }
}

TEST(BTLEServerLogParser, HandlesAVeryLongLine)
{
    std::string filler(65536, 'x');
    std::string line = filler;
    // The report text is exactly 40 characters and replaces 40 filler characters at offset 1000,
    // so the line keeps its 65536 bytes with the marker deep inside.
    line.replace(1000, 40, "Updated input report for ID #2: <e9 00> ");
    ASSERT_EQ(line.size(), 65536u);
    EXPECT_EQ(BTLEServerLogParser::parse(line), Line::report(2, {0xE9, 0x00}));

    // A report whose payload fills most of the line.
    std::string big = "Updated input report for ID #2: <";
    while (big.size() < 65534) big += "ab";
    // The prefix is 33 characters and each pass adds two digits, so the loop stops at 65535, and
    // '>' makes 65536.
    big += ">";
    auto parsed = BTLEServerLogParser::parse(big);
    ASSERT_TRUE(parsed && parsed->asReport());
    // The 34 non-digit characters are the prefix and '>', so 65502 digits decode to 32751 bytes.
    EXPECT_EQ(parsed->asReport()->bytes.size(), (big.size() - 34) / 2);

    EXPECT_EQ(BTLEServerLogParser::parse(filler), std::nullopt);
    // Tens of thousands of opening braces never close, so the braced form must fail rather than
    // report the bytes field inside them.
    std::string unclosed = "Updated input report for ID #1: {" + std::string(65000, '{') + "bytes = 0x01";
    EXPECT_EQ(BTLEServerLogParser::parse(unclosed), std::nullopt);
}

TEST(BTLEServerLogParser, SurvivesArbitraryBytes)
{
    // Invalid UTF-8 around and inside the interesting parts must neither crash nor match.
    std::vector<std::string> lines = {
        "\xFF\xFE\xFD Updated input report for ID #1: <03> \xC3",
        std::string("Updated input report for ID #1:\xC2") + "<03>",
        "Updated input report for ID #1: <0\xE9>",
        "Updated input report for ID #1: {\xF0\x9F bytes = 0x03}",
        "Updated input report for ID #1:\0<03>"s,
        "Dispatching GATT notification for device \"\xFF\"",
        "Updated input report for ID #1: {bytes = 0x\xE2\x80\xA8}",
        "\xE2\x80",
        "\x80\x80\x80\x80\x80{bytes = 0x01}",
    };
    // Stray bytes around a valid report leave it readable, while such bytes where white space, a
    // hex digit or a device character is expected reject the line.
    EXPECT_EQ(BTLEServerLogParser::parse(lines[0]), Line::report(1, {0x03}));
    EXPECT_EQ(BTLEServerLogParser::parse(lines[1]), std::nullopt);
    EXPECT_EQ(BTLEServerLogParser::parse(lines[2]), std::nullopt);
    // The truncated sequence is followed by a blank, so the bytes word still counts as the field.
    EXPECT_EQ(BTLEServerLogParser::parse(lines[3]), Line::report(1, {0x03}));
    // The s suffix keeps the embedded NUL in that string, so the parser sees a NUL right after the
    // colon, which is not white space.
    EXPECT_EQ(BTLEServerLogParser::parse(lines[4]), std::nullopt);
    EXPECT_EQ(BTLEServerLogParser::parse(lines[5]), std::nullopt);
    EXPECT_EQ(BTLEServerLogParser::parse(lines[6]), std::nullopt);
    EXPECT_EQ(BTLEServerLogParser::parse(lines[7]), std::nullopt);
    // Continuation bytes followed by a braced value but no marker give no result.
    EXPECT_EQ(BTLEServerLogParser::parse(lines[8]), std::nullopt);

    // Every byte value after each marker.
    for (int b = 0; b < 256; ++b) {
        // The results are discarded; the loop only requires that each byte value at each of the
        // three places parses without crashing.
        std::string tail(1, static_cast<char>(b));
        BTLEServerLogParser::parse("Updated input report for ID #1:" + tail + "<03>");
        BTLEServerLogParser::parse("Updated input report for ID #1: {bytes" + tail + "= 0x03}");
        BTLEServerLogParser::parse("Dispatching GATT indication for device \"" + tail + "\"");
    }
}

// CR LF inside a line counts as white space after the colon and between braced fields. It fails
// among hex digits, between the digits and the closing brace, and inside a device token.
TEST(BTLEServerLogParser, KeepsTheCarriageReturnOfACRLFInside)
{
    // The stream removes only the final terminator; a CR LF inside the line is content.
    checkCases({
        {"CR LF between colon and value", "Updated input report for ID #1:\r\n<03>", Line::report(1, {0x03})},
        {"CR LF in the digits", "Updated input report for ID #1: <0\r\n3>", std::nullopt},
        {"CR LF between fields", "Updated input report for ID #1: {length = 1,\r\n bytes = 0x03}",
            Line::report(1, {0x03})},
        {"CR LF before the closing brace", "Updated input report for ID #1: {bytes = 0x03\r\n}", std::nullopt},
        {"CR LF before the marker", "noise\r\nUpdated input report for ID #2: <e900>", Line::report(2, {0xE9, 0x00})},
        {"CR LF in the device", "Dispatching GATT notification for device \"ab\r\ncd\"", std::nullopt},
    });
}

// decodeHex accepts only a non-empty, even-length run of ASCII hex digits in either case and gives
// one byte per pair. Blanks, a 0x prefix, non-ASCII bytes and an embedded NUL all fail.
TEST(BTLEServerLogParser, DecodesHex)
{
    struct Case {
        std::string text;
        std::optional<Bytes> bytes;
    } cases[] = {
        {"03", Bytes{0x03}},
        {"e900", Bytes{0xE9, 0x00}},
        {"ABcd09", Bytes{0xAB, 0xCD, 0x09}},
        {"", std::nullopt},
        {"0", std::nullopt},
        {"031", std::nullopt},
        {"e9 00", std::nullopt}, // blanks are the caller's to remove
        {"0x03", std::nullopt},
        {"g0", std::nullopt},
        {"\xC3\xA9", std::nullopt},
        {"\uFF10\uFF13", std::nullopt}, // fullwidth digits: six UTF-8 bytes, none a digit
        {std::string("0\0", 2), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(BTLEServerLogParser::decodeHex(c.text), c.bytes) << c.text;
}

// Output is upper-case two-digit pairs separated by single blanks, with no blank at either end; an
// empty vector gives an empty string.
TEST(BTLEServerLogParser, FormatsHex)
{
    EXPECT_EQ(BTLEServerLogParser::formatHex(Bytes{}), "");
    EXPECT_EQ(BTLEServerLogParser::formatHex(Bytes{0x01, 0xAB}), "01 AB");
    EXPECT_EQ(BTLEServerLogParser::formatHex(Bytes{0x00}), "00");
    EXPECT_EQ(BTLEServerLogParser::formatHex(Bytes{0xE9, 0x00, 0xFF, 0x0F}), "E9 00 FF 0F");
}

// Equality compares kind and payload together: a report with no bytes differs from a redacted line
// with the same ID, and device tokens compare case-sensitively.
TEST(BTLEServerLogParser, ParsedLinesCompareByCaseAndPayload)
{
    EXPECT_EQ(Line::report(1, {0x03}), Line::report(1, {0x03}));
    EXPECT_NE(Line::report(1, {0x03}), Line::report(2, {0x03}));
    EXPECT_NE(Line::report(1, {0x03}), Line::report(1, {0x03, 0x00}));
    EXPECT_NE(Line::report(1, {}), Line::redacted(1));
    EXPECT_NE(Line::dispatch("AB"), Line::dispatch("ab"));
    EXPECT_EQ(Line::redacted(7).kind(), Line::Kind::redacted);
    EXPECT_EQ(Line::dispatch("AB").kind(), Line::Kind::dispatch);
    EXPECT_EQ(Line::report(1, {}).kind(), Line::Kind::report);
}
