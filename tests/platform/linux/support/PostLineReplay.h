#pragma once

// What an X client should see for the `post` lines of a transcript, and a way to replay those lines
// through the X11 poster. Shared by the tests that compare transcripts with what an X server got.
#include "core/Text.h"
#include "model/MacKeyCodes.h"
#include "platform/KeyEventMonitor.h"
#include "platform/linux/LinuxKeyTable.h"
#include "platform/linux/X11EventPoster.h"
#include "platform/sim/PostedEventNumbers.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "XlibForTests.h"

namespace tovaro::test {

using Strings = std::vector<std::string>;

// Where the simulated machine's cursor starts.
constexpr int simulatedCursorX = 500;
constexpr int simulatedCursorY = 500;

inline std::string keysymName(unsigned long keysym)
{
    const char* name = XKeysymToString(keysym);
    return name ? name : "?";
}

// The modifiers an application sees down with a key event, from the event's flags word.
inline std::string stateOf(uint64_t flags)
{
    std::string out;
    const std::pair<uint64_t, const char*> bits[] = {{eventFlags::shift, "Shift"}, {eventFlags::control, "Control"},
        {eventFlags::alternate, "Mod1"}, {eventFlags::command, "Mod4"}};
    for (const auto& [bit, name] : bits)
        if (flags & bit) out += (out.empty() ? " " : "+") + std::string(name);
    return out;
}

// Says what an application should see for `post` lines and, given a poster, replays them through
// it (without one it only says what to expect, for lines another process posted).
class Replay {
public:
    explicit Replay(X11EventPoster* poster = nullptr)
        : poster_(poster)
    {
    }

    void apply(const nlohmann::json& post)
    {
        const std::string type = post.at("type");
        if (type == "keyDown" || type == "keyUp" || type == "flagsChanged") return key(post, type);
        if (type == "media") {
            const int nx = post.at("nx");
            const bool down = post.at("down");
            const auto media = sim::mediaKeyWithType(nx);
            if (!media) {
                ADD_FAILURE() << "unknown media key " << post.dump();
                return;
            }
            send(MediaKeyStroke{*media, down});
            expected_.push_back((down ? "press " : "release ") + keysymName(LinuxKeyTable::mediaKey(*media).keysym));
            return;
        }
        if (type == "text") {
            const std::u16string units = text::toUTF16(post.at("text").get<std::string>());
            send(TypedText{units, {}});
            const std::string utf8 = post.at("text");
            for (size_t i = 0; i < utf8.size();) {
                const auto c = text::codePointAt(utf8, i);
                i += c.length;
                char name[16];
                std::snprintf(name, sizeof name, "U%04X", unsigned(c.value));
                expected_.push_back(std::string("press ") + name);
                expected_.push_back(std::string("release ") + name);
            }
            return;
        }
        if (type == "mouseMove") {
            cursor_ = {post.at("x").get<double>(), post.at("y").get<double>()};
            send(PointerEvent{PointerEvent::Kind::move, cursor_, 0});
            expected_.push_back(
                "motion " + std::to_string(std::lround(cursor_.x)) + "," + std::to_string(std::lround(cursor_.y)));
            return;
        }
        if (type == "click") {
            const bool left = post.at("button") == "left";
            using Kind = PointerEvent::Kind;
            send(PointerEvent{left ? Kind::leftDown : Kind::rightDown, cursor_, 1});
            send(PointerEvent{left ? Kind::leftUp : Kind::rightUp, cursor_, 1});
            expected_.push_back(left ? "buttonPress 1" : "buttonPress 3");
            expected_.push_back(left ? "buttonRelease 1" : "buttonRelease 3");
            return;
        }
        if (type == "scroll") {
            const int lines = post.at("lines");
            send(ScrollEvent{lines});
            for (int i = 0; i < std::abs(lines); ++i) {
                expected_.push_back(lines > 0 ? "buttonPress 4" : "buttonPress 5");
                expected_.push_back(lines > 0 ? "buttonRelease 4" : "buttonRelease 5");
            }
            return;
        }
        ADD_FAILURE() << "unknown post line " << post.dump();
    }

    const Strings& expected() const { return expected_; }

private:
    void key(const nlohmann::json& post, const std::string& type)
    {
        const auto key = keyForMacKeyCode(post.at("keyCode").get<uint16_t>());
        if (!key) {
            ADD_FAILURE() << "unknown key " << post.dump();
            return;
        }
        const uint64_t flags = post.at("flags");
        const bool flagsChanged = type == "flagsChanged";
        // A modifier goes down when its flags word carries a modifier bit the one before did not.
        const bool down = flagsChanged ? (flags & ~previousFlags_ & ~eventFlags::nonCoalesced) != 0 : type == "keyDown";
        if (flagsChanged) previousFlags_ = flags;
        send(KeyStroke{*key, down, {}, flagsChanged});
        const auto row = LinuxKeyTable::key(*key);
        if (!row.keysym) return; // fn: nothing arrives
        // Modifier keys are compared by name; other keys also by the modifiers down with them.
        expected_.push_back(
            (down ? "press " : "release ") + keysymName(row.keysym) + (down && !flagsChanged ? stateOf(flags) : ""));
    }

    template <class Event> void send(const Event& event)
    {
        if (poster_) poster_->post(event);
    }

    X11EventPoster* poster_;
    Strings expected_;
    ScreenPoint cursor_{simulatedCursorX, simulatedCursorY};
    uint64_t previousFlags_ = eventFlags::nonCoalesced;
};

// What the client saw, with modifier states left out of modifier-key presses and motions that
// did not move the pointer dropped.
inline Strings normalised(const Strings& seen, std::string lastMotion)
{
    Strings out;
    for (std::string line : seen) {
        if (line.starts_with("motion ")) {
            if (line == lastMotion) continue;
            lastMotion = line;
        }
        for (const char* modifier :
            {"Super_L", "Super_R", "Alt_L", "Alt_R", "Control_L", "Control_R", "Shift_L", "Shift_R"})
            if (line.starts_with(std::string("press ") + modifier)) line = std::string("press ") + modifier;
        out.push_back(line);
    }
    return out;
}

} // namespace tovaro::test
