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

#include "support/PostLineReplay.h"
#include "support/PrivateXServer.h"
#include "support/XRecorder.h"

using namespace tovaro;
using test::normalised;
using test::PrivateXServer;
using test::Replay;
using test::simulatedCursorX;
using test::simulatedCursorY;
using test::Strings;
using test::XRecorder;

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
        Replay replay(&poster);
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
