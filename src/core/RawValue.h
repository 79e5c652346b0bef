#pragma once

#include <optional>
#include <span>
#include <utility>

namespace tovaro {

// Enumerations that persist or travel by a raw value (a stored string, a text shown to the user,
// a byte on the wire) read it back one way. Each enumeration declares `rawValue(value)` next to
// its type (found by argument-dependent lookup), which is also the case's identity, and
// specialises allCases<Enum>() in its own header; fromRawValue<Enum> then needs nothing more.

// Every case, in the vocabulary's order.
template <typename Enum> std::span<const Enum> allCases();

// What an enumeration's rawValue returns: std::string_view for the vocabularies stored as text,
// an integer for wire values.
template <typename Enum> using RawValueType = decltype(rawValue(std::declval<Enum>()));

// The case whose raw value is `raw`, compared exactly; nullopt for any other value.
template <typename Enum> std::optional<Enum> fromRawValue(RawValueType<Enum> raw)
{
    for (Enum value : allCases<Enum>()) {
        if (rawValue(value) == raw) return value;
    }
    return std::nullopt;
}

} // namespace tovaro
