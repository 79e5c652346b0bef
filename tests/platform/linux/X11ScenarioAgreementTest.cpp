// The events of whole scenarios, as the golden transcripts of the simulated machine list them in
// their `post` lines, posted through the X11 poster into an X server of the test's own: what an X
// client sees must be what the lines say, in the same order.
#include "platform/linux/X11EventPoster.h"

#include "core/Files.h"
#include "core/ManualMainQueue.h"
#include "core/Text.h"
#include "platform/linux/LinuxKeyTable.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "support/PrivateXServer.h"
#include "support/XRecorder.h"

using namespace tovaro;
using test::PrivateXServer;
using test::XRecorder;
using Strings = std::vector<std::string>;

namespace {

// Where the simulated machine's cursor starts.
constexpr int simulatedCursorX = 500;
constexpr int simulatedCursorY = 500;

std::string keysymName(unsigned long keysym)
{
    const char* name = XKeysymToString(keysym);
    return name ? name : "?";
}

// The modifiers an application sees down with a key event, from the event's flags word.
std::string stateOf(uint64_t flags)
{
    std::string out;
    const std::pair<uint64_t, const char*> bits[] = {{eventFlags::shift, "Shift"}, {eventFlags::control, "Control"},
        {eventFlags::alternate, "Mod1"}, {eventFlags::command, "Mod4"}};
    for (const auto& [bit, name] : bits)
        if (flags & bit) out += (out.empty() ? " " : "+") + std::string(name);
    return out;
}

// Replays `post` lines through the poster and says what an application should see for them.
class Replay {
public:
    explicit Replay(X11EventPoster& poster)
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
            poster_.post(SystemDefinedEvent{8, (int64_t(nx) << 16) | (down ? 0xA00 : 0xB00), -1});
            expected_.push_back((down ? "press " : "release ") + keysymName(LinuxKeyTable::mediaKey(nx)->keysym));
            return;
        }
        if (type == "text") {
            const std::u16string units = text::toUTF16(post.at("text").get<std::string>());
            KeyboardEvent down{.keyCode = 0,
                .keyDown = true,
                .type = KeyboardEvent::Type::keyDown,
                .flags = 0,
                .unicodeString = units};
            KeyboardEvent up = down;
            up.keyDown = false;
            up.type = KeyboardEvent::Type::keyUp;
            poster_.post(down);
            poster_.post(up);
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
            poster_.post(MouseEvent{MouseEvent::Type::mouseMoved, cursor_, 0});
            expected_.push_back(
                "motion " + std::to_string(std::lround(cursor_.x)) + "," + std::to_string(std::lround(cursor_.y)));
            return;
        }
        if (type == "click") {
            const bool left = post.at("button") == "left";
            poster_.post(
                MouseEvent{left ? MouseEvent::Type::leftMouseDown : MouseEvent::Type::rightMouseDown, cursor_, 1});
            poster_.post(MouseEvent{left ? MouseEvent::Type::leftMouseUp : MouseEvent::Type::rightMouseUp, cursor_, 1});
            expected_.push_back(left ? "buttonPress 1" : "buttonPress 3");
            expected_.push_back(left ? "buttonRelease 1" : "buttonRelease 3");
            return;
        }
        if (type == "scroll") {
            const int lines = post.at("lines");
            poster_.post(ScrollWheelEvent{lines});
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
        KeyboardEvent event;
        event.keyCode = post.at("keyCode");
        event.flags = post.at("flags");
        const bool flagsChanged = type == "flagsChanged";
        // A modifier goes down when its flags word carries a modifier bit the one before did not.
        event.keyDown
            = flagsChanged ? (event.flags & ~previousFlags_ & ~eventFlags::nonCoalesced) != 0 : type == "keyDown";
        if (flagsChanged) {
            event.type = KeyboardEvent::Type::flagsChanged;
            previousFlags_ = event.flags;
        } else {
            event.type = event.keyDown ? KeyboardEvent::Type::keyDown : KeyboardEvent::Type::keyUp;
        }
        poster_.post(event);
        const auto row = LinuxKeyTable::key(event.keyCode);
        if (!row || !row->keysym) return; // fn: nothing arrives
        // Modifier keys are compared by name; other keys also by the modifiers down with them.
        expected_.push_back((event.keyDown ? "press " : "release ") + keysymName(row->keysym)
            + (event.keyDown && !flagsChanged ? stateOf(event.flags) : ""));
    }

    X11EventPoster& poster_;
    Strings expected_;
    ScreenPoint cursor_{simulatedCursorX, simulatedCursorY};
    uint64_t previousFlags_ = eventFlags::nonCoalesced;
};

// What the client saw, with modifier states left out of modifier-key presses and motions that
// did not move the pointer dropped.
Strings normalised(const Strings& seen, std::string lastMotion)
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

} // namespace

TEST(X11ScenarioAgreement, WhatAnXClientSeesIsWhatTheGoldenTranscriptsPostLinesSay)
{
    PrivateXServer server;
    ASSERT_TRUE(server.isRunning()) << server.error();
    XRecorder recorder(server.display());
    ASSERT_TRUE(recorder.isOpen());
    recorder.lookUpWithModifiers = false;
    ManualMainQueue queue;

    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(test::sourceDir() / "tests/app/scenarios")) {
        if (!entry.path().string().ends_with(".expected.jsonl")) continue;
        std::vector<nlohmann::json> posts;
        std::istringstream lines(files::read(entry.path()).value_or(""));
        for (std::string line; std::getline(lines, line);) {
            if (line.empty()) continue;
            auto json = nlohmann::json::parse(line);
            if (json.contains("post")) posts.push_back(json.at("post"));
        }
        if (posts.empty()) continue;
        ++files;

        recorder.warpPointer(simulatedCursorX, simulatedCursorY);
        X11EventPoster poster(server.display(), &queue);
        ASSERT_TRUE(poster.isConnected()) << poster.failure();
        Replay replay(poster);
        for (const auto& post : posts) replay.apply(post);
        poster.sync();
        const Strings seen = normalised(
            recorder.take(), "motion " + std::to_string(simulatedCursorX) + "," + std::to_string(simulatedCursorY));
        EXPECT_EQ(seen, replay.expected()) << entry.path().filename();
        poster.stop();
        EXPECT_TRUE(recorder.keysDown().empty()) << entry.path().filename();
        recorder.take();
    }
    EXPECT_GE(files, 10u);
}
