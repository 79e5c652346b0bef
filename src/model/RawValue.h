#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace tovaro {

// The vocabularies of actions persist by string raw values. Each enumeration specialises these
// two templates in its own header; the raw value itself is `rawValue(value)`, which is also the
// case's identity.

// The case whose raw value is `raw`, compared exactly; nullopt for any other text.
template <typename Enum> std::optional<Enum> fromRawValue(std::string_view raw);

// Every case, in the vocabulary's order.
template <typename Enum> std::span<const Enum> allCases();

} // namespace tovaro
