#pragma once

#include "core/Text.h"
#include "platform/sim/SimEventPoster.h"

#include <cstdio>
#include <string>
#include <vector>

namespace tovaro::test {

// One line per posted event, so sequences read and compare as text:
//   "0.035 mod 58 up 0x100"        flags-changed event of a modifier key, with its flags word
//   "0.000 key 8 down 0x100108"    key event
//   "0.000 text down \"abc\""      key 0 event carrying text
//   "0.000 media 0x10A00"          system-defined media-key event (data1)
//   "0.017 move 505.5,500"         mouse moved
//   "0.000 leftMouseDown 500,500 click 1", "0.000 scroll -4"
inline std::string describe(const SimEventPoster::Posted& posted)
{
    char buffer[160];
    auto number = [](double v) {
        char b[32];
        std::snprintf(b, sizeof b, "%g", v);
        return std::string(b);
    };
    std::snprintf(buffer, sizeof buffer, "%.3f ", posted.time);
    std::string out = buffer;
    if (auto* k = std::get_if<KeyboardEvent>(&posted.event)) {
        const char* edge = k->keyDown ? "down" : "up";
        if (!k->unicodeString.empty()) return out + "text " + edge + " \"" + text::fromUTF16(k->unicodeString) + "\"";
        std::snprintf(buffer, sizeof buffer, "%s %u %s 0x%llX",
            k->type == KeyboardEvent::Type::flagsChanged ? "mod" : "key", unsigned(k->keyCode), edge,
            static_cast<unsigned long long>(k->flags));
        return out + buffer;
    }
    if (auto* s = std::get_if<SystemDefinedEvent>(&posted.event)) {
        std::snprintf(buffer, sizeof buffer, "media 0x%llX", static_cast<unsigned long long>(s->data1));
        return out + buffer;
    }
    if (auto* m = std::get_if<MouseEvent>(&posted.event)) {
        std::string where = number(m->location.x) + "," + number(m->location.y);
        switch (m->type) {
        case MouseEvent::Type::mouseMoved:
            return out + "move " + where;
        case MouseEvent::Type::leftMouseDown:
            out += "leftMouseDown ";
            break;
        case MouseEvent::Type::leftMouseUp:
            out += "leftMouseUp ";
            break;
        case MouseEvent::Type::rightMouseDown:
            out += "rightMouseDown ";
            break;
        case MouseEvent::Type::rightMouseUp:
            out += "rightMouseUp ";
            break;
        }
        return out + where + " click " + std::to_string(m->clickState);
    }
    return out + "scroll " + std::to_string(std::get<ScrollWheelEvent>(posted.event).lines);
}

inline std::vector<std::string> describe(const std::vector<SimEventPoster::Posted>& posted)
{
    std::vector<std::string> out;
    for (const auto& p : posted) out.push_back(describe(p));
    return out;
}

} // namespace tovaro::test
