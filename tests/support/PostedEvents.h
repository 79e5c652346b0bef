#pragma once

#include "core/Text.h"
#include "model/MacKeyCodes.h"
#include "platform/sim/PostedEventNumbers.h"
#include "platform/sim/SimEventPoster.h"

#include <cstdio>
#include <string>
#include <vector>

namespace tovaro::test {

// One line per posted event, in the numbers of the transcripts, so sequences read and compare as
// text:
//   "0.035 mod 58 up 0x100"        a modifier going down or up, with the flags word after it
//   "0.000 key 8 down 0x100108"    key stroke
//   "0.000 text \"abc\""           typed text
//   "0.000 media 0x10A00"          media key: key type << 16, 0xA00 down or 0xB00 up
//   "0.017 move 505.5,500"         pointer moved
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
    if (auto* k = std::get_if<KeyStroke>(&posted.event)) {
        std::snprintf(buffer, sizeof buffer, "%s %u %s 0x%llX", k->modifierChange ? "mod" : "key",
            unsigned(macKeyCode(k->key)), k->down ? "down" : "up",
            static_cast<unsigned long long>(sim::flagsWord(k->modifiers)));
        return out + buffer;
    }
    if (auto* t = std::get_if<TypedText>(&posted.event)) return out + "text \"" + text::fromUTF16(t->text) + "\"";
    if (auto* m = std::get_if<MediaKeyStroke>(&posted.event)) {
        const long long data1 = (static_cast<long long>(sim::mediaKeyType(m->key)) << 16) | (m->down ? 0xA00 : 0xB00);
        std::snprintf(buffer, sizeof buffer, "media 0x%llX", data1);
        return out + buffer;
    }
    if (auto* p = std::get_if<PointerEvent>(&posted.event)) {
        std::string where = number(p->location.x) + "," + number(p->location.y);
        switch (p->kind) {
        case PointerEvent::Kind::move:
            return out + "move " + where;
        case PointerEvent::Kind::leftDown:
            out += "leftMouseDown ";
            break;
        case PointerEvent::Kind::leftUp:
            out += "leftMouseUp ";
            break;
        case PointerEvent::Kind::rightDown:
            out += "rightMouseDown ";
            break;
        case PointerEvent::Kind::rightUp:
            out += "rightMouseUp ";
            break;
        }
        return out + where + " click " + std::to_string(p->clickCount);
    }
    return out + "scroll " + std::to_string(std::get<ScrollEvent>(posted.event).lines);
}

inline std::vector<std::string> describe(const std::vector<SimEventPoster::Posted>& posted)
{
    std::vector<std::string> out;
    for (const auto& p : posted) out.push_back(describe(p));
    return out;
}

} // namespace tovaro::test
