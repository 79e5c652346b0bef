#pragma once

#include "model/ButtonBinding.h"

#include <string>
#include <vector>

namespace tovaro {

// A named configuration of the whole remote.
struct BatchProfile {
    using MakeBindings = std::vector<ButtonBinding> (*)();

    std::string id{};
    std::string title{};
    std::string subtitle{}; // one-line description
    // A fresh list, one binding per catalog button, on every call.
    MakeBindings makeBindings = nullptr;

    bool operator==(const BatchProfile&) const = default;
};

} // namespace tovaro
