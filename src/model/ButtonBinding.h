#pragma once

#include "model/MappedAction.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

namespace tovaro {

// What one remote button does.
struct ButtonBinding {
    std::string code{}; // button code ("0x0042", "voice"); the binding's identity
    std::string label{}; // the button's display name
    std::string symbol{}; // name of the symbol image that shows the button
    MappedAction press{}; // a short press when a long press is bound
    std::optional<MappedAction> longPress = std::nullopt;

    // "code", "label", "symbol" and "press" always; "longPress" only when present.
    nlohmann::json toJSON() const;
    // The first four keys are required; "longPress" may be missing (or null). A failing action
    // fails the binding; `error` names the path ("press.kind: ...").
    static std::optional<ButtonBinding> fromJSON(const nlohmann::json& json, std::string* error = nullptr);

    bool operator==(const ButtonBinding&) const = default;
};

} // namespace tovaro
