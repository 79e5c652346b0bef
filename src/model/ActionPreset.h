#pragma once

#include "model/MappedAction.h"

#include <string>

namespace tovaro {

// A named ready-made action offered in the action editors.
struct ActionPreset {
    std::string id{}; // stable identifier, the preset's identity
    std::string title{};
    MappedAction action{};

    bool operator==(const ActionPreset&) const = default;
};

} // namespace tovaro
