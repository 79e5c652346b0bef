#pragma once

#include "model/AppConfig.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovaro {

// A configuration file read so that a wrong part costs only that part: every setting and binding
// that decodes is kept, a setting of the wrong type takes its default, a binding whose press does
// not decode is dropped, a long press that does not decode is dropped from its binding, and an
// unknown key is ignored. Each of these is a problem, named by its path and what was expected
// ("micGain: expected a number, found string"). Without any usable binding the default bindings
// are used.
struct SalvagedConfig {
    // Absent when the text is no JSON object at all; `problems` then says where it broke.
    std::optional<AppConfig> config;
    std::vector<std::string> problems;
    // No binding of the text could be used: the default bindings stand in for them.
    bool defaultBindings = false;

    static SalvagedConfig from(std::string_view text);
};

} // namespace tovaro
