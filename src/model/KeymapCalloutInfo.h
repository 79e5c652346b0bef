#pragma once

#include "model/KeymapCategory.h"

#include <optional>
#include <string>
#include <vector>

namespace tovaro {

// One callout card of the keymap guide, filled by the guide from the configuration.
struct KeymapCalloutInfo {
    enum class Side : std::uint8_t { left, right };

    std::string id;
    std::vector<std::string> codes; // button codes the card speaks for
    std::string eyebrow;
    std::optional<std::string> tagText;
    bool tagSolidBlack = false;
    std::string codeLabel;
    std::string title;
    std::vector<std::string> keycaps;
    bool badgeSolid = false;
    std::string subtitle;
    KeymapCategory category = KeymapCategory::navigation;
    Side side = Side::left;
    bool dashedLine = false;

    bool operator==(const KeymapCalloutInfo&) const = default;
};

// A group of buttons the guide's quick editor changes together.
struct KeymapEditGroup {
    std::string id;
    std::string title;
    std::vector<std::string> codes;

    bool operator==(const KeymapEditGroup&) const = default;
};

} // namespace tovaro
