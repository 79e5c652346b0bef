#pragma once

#include "platform/linux/support/ScriptedProcess.h"
#include "support/TempDir.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tovaro::test {

// The BlueZ stand-in (support/bluez_remote.py: python-dbusmock's bluez5 template with the voice
// remote on it) on a private bus, and the commands of its driver.
class BluezStandin {
public:
    // `replies`: what the remote notifies on its control characteristic for each written command
    // (hex, as the scenario lines write bytes). `acquireNotify`: the characteristics offer
    // AcquireNotify, as newer BlueZ does.
    BluezStandin(const std::string& busAddress, const std::map<std::string, std::vector<std::string>>& replies,
        int battery = 87, bool acquireNotify = false)
    {
        const auto repliesFile = dir_ / "replies.json";
        std::ofstream(repliesFile) << nlohmann::json(replies).dump();
        std::vector<std::string> arguments{
            "/usr/bin/python3", script(), "--replies", repliesFile.string(), "--battery", std::to_string(battery)};
        if (acquireNotify) arguments.push_back("--acquire-notify");
        process_ = std::make_unique<ScriptedProcess>(
            arguments, std::map<std::string, std::string>{{"DBUS_SYSTEM_BUS_ADDRESS", busAddress}});
        const std::string ready = process_->readLine(30).value_or("");
        if (ready.rfind("ready ", 0) == 0) devicePath_ = ready.substr(6);
    }

    static std::string script() { return (sourceDir() / "tests/platform/linux/support/bluez_remote.py").string(); }

    // Empty when the stand-in did not come up.
    const std::string& devicePath() const { return devicePath_; }

    std::string ask(const nlohmann::json& command) { return process_->ask(command.dump()); }
    // Plays scenario lines; `speed` 0 sends them as fast as the bus takes them.
    std::string play(const std::string& lines, double speed = 0)
    {
        const auto file = dir_ / ("play" + std::to_string(++plays_) + ".jsonl");
        std::ofstream(file) << lines;
        return ask({{"cmd", "play"}, {"file", file.string()}, {"speed", speed}});
    }
    // Every write to the write characteristic, in hex.
    std::vector<std::string> writes() { return list("writes"); }
    // Every notification session asked for: "StartNotify char0043", "AcquireNotify char0046", ...
    std::vector<std::string> sessions() { return list("sessions"); }

private:
    std::vector<std::string> list(const std::string& command)
    {
        std::string answer = ask({{"cmd", command}});
        std::vector<std::string> result;
        if (answer.rfind(command + " ", 0) != 0) return result;
        answer = answer.substr(command.size() + 1);
        size_t start = 0;
        while (start < answer.size()) {
            size_t bar = answer.find('|', start);
            if (bar == std::string::npos) bar = answer.size();
            result.push_back(answer.substr(start, bar - start));
            start = bar + 1;
        }
        return result;
    }

    TempDir dir_;
    std::unique_ptr<ScriptedProcess> process_;
    std::string devicePath_;
    int plays_ = 0;
};

} // namespace tovaro::test
