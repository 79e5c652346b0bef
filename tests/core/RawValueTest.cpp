/*
 * Tests the generic raw-value helpers with two local enums. `Fruit` maps to text and `Opcode` to a
 * byte. Each provides a `rawValue` overload and an `allCases` specialisation, and the tests check
 * round trips, the raw type, and rejection of near misses.
 */
#include "core/RawValue.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tovaro {

// Two small vocabularies of the shapes the code base has: one stored as text, one carried as a
// byte on the wire.
namespace {

enum class Fruit { apple, pear, none };

std::string_view rawValue(Fruit fruit)
{
    switch (fruit) {
    case Fruit::apple:
        return "apple";
    case Fruit::pear:
        return "pear";
    case Fruit::none:
        return "";
    }
    return "";
}

enum class Opcode : uint8_t { start = 4, stop = 0x0C };

uint8_t rawValue(Opcode opcode)
{
    return static_cast<uint8_t>(opcode);
}

} // namespace

// Lists every `Fruit`. The round-trip test iterates over exactly these cases.
template <> std::span<const Fruit> allCases<Fruit>()
{
    static constexpr std::array cases{Fruit::apple, Fruit::pear, Fruit::none};
    return cases;
}

// Lists both opcodes. Their values 4 and 0x0C are not contiguous, so the list, not a numeric
// range, defines the valid cases.
template <> std::span<const Opcode> allCases<Opcode>()
{
    static constexpr std::array cases{Opcode::start, Opcode::stop};
    return cases;
}

} // namespace tovaro

using namespace tovaro;

// `RawValueType` follows the return type of `rawValue`: `string_view` for the text enum, `uint8_t`
// for the byte enum.
static_assert(std::is_same_v<RawValueType<Fruit>, std::string_view>);
static_assert(std::is_same_v<RawValueType<Opcode>, uint8_t>);

TEST(RawValue, EveryCaseRoundTripsThroughItsRawValue)
{
    for (Fruit fruit : allCases<Fruit>()) EXPECT_EQ(fromRawValue<Fruit>(rawValue(fruit)), fruit);
    for (Opcode opcode : allCases<Opcode>()) EXPECT_EQ(fromRawValue<Opcode>(rawValue(opcode)), opcode);
    // Stored values arrive as std::string.
    EXPECT_EQ(fromRawValue<Fruit>(std::string("pear")), Fruit::pear);
}

TEST(RawValue, OtherValuesNameNoCase)
{
    // Matching is exact: different case, a trailing space, a longer word and a lone blank all give
    // nullopt.
    for (std::string_view raw : {"Apple", "apple ", "pears", " "})
        EXPECT_EQ(fromRawValue<Fruit>(raw), std::nullopt) << raw;
    // 5 and 0x0D are the neighbours just above the two opcodes; 0 and 0xFF are the ends of the
    // byte range.
    for (unsigned raw : {0u, 5u, 0x0Du, 0xFFu}) EXPECT_EQ(fromRawValue<Opcode>(uint8_t(raw)), std::nullopt) << raw;
}
