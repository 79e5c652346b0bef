// The application with the real remote's backend (`--remote bluez`) as a separate program, the
// remote being the BlueZ stand-in on a system bus of the test's own: a push-to-talk utterance the
// stand-in plays leaves the same lines in the run's transcript as the same utterance leaves in
// `tovaro simulate`, apart from their times.
#include "app/cli/CliRunner.h"
#include "core/Files.h"
#include "support/RunProcess.h"
#include "voice/ATVVCommands.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sstream>

#include "platform/linux/support/BluezStandin.h"
#include "platform/linux/support/PrivateSystemBus.h"
#include "platform/linux/support/SimulatedRemoteReplies.h"

using namespace tovaro;
using namespace tovaro::test;

namespace {

using Strings = std::vector<std::string>;

// The lines both sides must agree on, without their times. The run's own rows about the
// services it chose (system rows without a button code) have no counterpart in the simulator.
Strings comparable(const std::vector<nlohmann::json>& transcript)
{
    Strings lines;
    for (nlohmann::json line : transcript) {
        line.erase("t");
        if (line.contains("row")) {
            const auto& row = line.at("row");
            if (row.at("channel") == "system" && row.at("code") == "—") continue;
        } else if (!line.contains("post") && !line.contains("atvvWrite") && !line.contains("bridge")) {
            continue;
        }
        lines.push_back(line.dump());
    }
    return lines;
}

std::vector<nlohmann::json> parseLines(const std::string& text)
{
    std::vector<nlohmann::json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

} // namespace

TEST(BluezRun, APushToTalkUtteranceLeavesTheLinesTheSimulatorGives)
{
    RunPlace place;
    ASSERT_TRUE(place.isReady()) << place.x.error();
    PrivateSystemBus systemBus;
    ASSERT_FALSE(systemBus.address().empty()) << "dbus-daemon did not start";
    BluezStandin standin(systemBus.address(), simulatedRemoteReplies({ATVVCommands::capabilitiesRequest()}));
    ASSERT_FALSE(standin.devicePath().empty()) << "the BlueZ stand-in did not start";

    // The utterance: 1.5 s of the speech sample on stream 5, pressed at 1 s.
    const auto speech = sourceDir() / "tests/voice/fixtures/speech16k.wav";
    const auto voice
        = runTovaro({"voice-lines", speech.string(), "1", "--from", "0.2", "--seconds", "1.5", "--stream", "5"});
    ASSERT_EQ(voice.status, 0) << voice.err;

    // The simulator's side: the remote is there from the start, as the stand-in's is, and the
    // run ends once the desktop's microphone is back.
    const auto scenario = place.dir / "utterance.jsonl";
    ASSERT_TRUE(files::writeAtomically(scenario,
        "{\"t\":0,\"remote\":{\"name\":\"Chromecast Remote\",\"versionNumber\":272}}\n" + voice.out
            + "{\"t\":6,\"end\":true}\n"));
    const auto simulated = runTovaro({"simulate", scenario.string()});
    ASSERT_EQ(simulated.status, 0) << simulated.err;

    const auto transcriptFile = place.dir / "t.jsonl";
    RunProcess run(place,
        {"run", "--remote", "bluez", "--events", "sim", "--audio", "sim", "--transcript", transcriptFile.string(),
            "--config", (place.dir / "config/mappings.json").string()},
        {"DBUS_SYSTEM_BUS_ADDRESS=" + systemBus.address()});
    ASSERT_TRUE(run.isStarted());
    // The application found the remote, learned its capabilities and listens on its control
    // characteristic; then the remote speaks, in real time.
    ASSERT_EQ(standin.ask({{"cmd", "wait-notifying"}}), "notifying") << run.standardError();
    const auto capabilities
        = [&] { return files::read(transcriptFile).value_or("").find("\"CAPS\"") != std::string::npos; };
    Ticker ticker;
    ASSERT_TRUE(run.waitUntil(capabilities, 20, ticker.fd(), [&] { ticker.take(); })) << run.standardError();
    ASSERT_EQ(standin.play(voice.out, 1), "played 602");
    // The bridge stops a little after the utterance ends, and the desktop's microphone comes back.
    const auto inputRestored
        = [&] { return files::read(transcriptFile).value_or("").find("\"MIC←\"") != std::string::npos; };
    EXPECT_TRUE(run.waitUntil(inputRestored, 90, ticker.fd(), [&] { ticker.take(); }))
        << run.standardError() << files::read(transcriptFile).value_or("");
    run.child().signal(SIGTERM);
    const auto exit = run.waitForEnd(30);
    ASSERT_TRUE(exit) << run.standardError();
    EXPECT_TRUE(exit->exited && exit->status == 0) << run.standardError();

    const Strings fromRun = comparable(readTranscript(transcriptFile));
    const Strings fromSimulator = comparable(parseLines(simulated.out));
    EXPECT_EQ(fromRun, fromSimulator);
}

// The remote as BlueZ tells of it, with no HID node for it: connected, its battery as it moves,
// the name the user gives it, gone and back, each leaves its row in the run's transcript.
TEST(BluezRun, TheRemotesConnectionNameAndBatteryFromBluezLeaveRows)
{
    RunPlace place;
    ASSERT_TRUE(place.isReady()) << place.x.error();
    PrivateSystemBus systemBus;
    ASSERT_FALSE(systemBus.address().empty()) << "dbus-daemon did not start";
    BluezStandin standin(systemBus.address(), {}, 87);
    ASSERT_FALSE(standin.devicePath().empty()) << "the BlueZ stand-in did not start";

    const auto transcriptFile = place.dir / "t.jsonl";
    RunProcess run(place,
        {"run", "--remote", "bluez", "--events", "sim", "--audio", "sim", "--transcript", transcriptFile.string(),
            "--config", (place.dir / "config/mappings.json").string()},
        {"DBUS_SYSTEM_BUS_ADDRESS=" + systemBus.address()});
    ASSERT_TRUE(run.isStarted());

    // The rows about the remote's link so far, as "event|summary".
    const auto linkRows = [&] {
        Strings rows;
        for (const auto& line : readTranscript(transcriptFile)) {
            if (!line.contains("row")) continue;
            const auto& row = line.at("row");
            const std::string event = row.at("event");
            if (event == "已连接" || event == "已重新连接" || event == "未连接" || event == "电量")
                rows.push_back(event + "|" + row.at("summary").get<std::string>());
        }
        return rows;
    };
    Ticker ticker;
    const auto waitForRows = [&](size_t count) {
        return run.waitUntil([&] { return linkRows().size() >= count; }, 20, ticker.fd(), [&] { ticker.take(); });
    };
    ASSERT_TRUE(waitForRows(1)) << run.standardError();
    ASSERT_EQ(standin.ask({{"cmd", "battery"}, {"percent", 23}}), "ok");
    ASSERT_TRUE(waitForRows(2)) << run.standardError();
    ASSERT_EQ(standin.ask({{"cmd", "battery"}, {"percent", 15}}), "ok");
    ASSERT_TRUE(waitForRows(3)) << run.standardError();
    ASSERT_EQ(standin.ask({{"cmd", "alias"}, {"name", "Living room"}}), "ok");
    ASSERT_EQ(standin.ask({{"cmd", "disconnect"}}), "ok");
    ASSERT_TRUE(waitForRows(4)) << run.standardError();
    ASSERT_EQ(standin.ask({{"cmd", "reconnect"}}), "ok");
    ASSERT_TRUE(waitForRows(5)) << run.standardError();

    run.child().signal(SIGTERM);
    const auto exit = run.waitForEnd(30);
    ASSERT_TRUE(exit) << run.standardError();
    EXPECT_TRUE(exit->exited && exit->status == 0) << run.standardError();

    const Strings expected{
        "已连接|Chromecast Remote · 87%", "电量|23%", "电量|15%", "未连接|Living room", "已重新连接|Living room · 15%"};
    EXPECT_EQ(linkRows(), expected) << files::read(transcriptFile).value_or("");
}
