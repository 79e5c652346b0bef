/*
 * Test fixture that builds the voice side of the application on a simulated machine and records
 * what it does, so tests can drive a simulated remote and check the results. The constructor sets
 * the coordinator's button and icon hooks to append to `buttons` and count `iconUpdates`, and
 * forwards every monitor callback to the matching `mic` handler. `connect()` attaches the remote,
 * starts the monitor and drains the queue, then clears the remote's writes and the log. After
 * that, `writes()`, `rows()` and `buttons` hold only what the test itself caused. The other
 * helpers turn writes and log rows into strings that tests compare against.
 */
#pragma once

#include "app/DefaultInputSwitcher.h"
#include "app/MicSessionCoordinator.h"
#include "core/Hex.h"
#include "model/AppConfig.h"
#include "platform/sim/SimATVVRemote.h"
#include "ui/RemoteBarViewModel.h"
#include "voice/ATVVADPCMDecoder.h"
#include "voice/ATVVVoiceMonitor.h"
#include "voice/VirtualMicAudioBridge.h"

#include "TestMachine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovaro::test {

// The voice half of the application on the simulated machine: a connected remote, the Mac's
// audio devices (built-in microphone as default input, USB microphone, the virtual microphone,
// BlackHole), the monitor, bridge, decoder, view model, default-input switching and the mic
// session, wired as the application wires them. Button events for the voice key are recorded.
struct MicRig : TestMachine {
    // `options` goes to the simulated remote. With `bringUp` false the remote is not attached,
    // which lets a test edit the configuration or the remote before calling `connect()` itself.
    explicit MicRig(SimATVVRemote::Options options = {}, bool bringUp = true)
        : remote(queue, "remote-1", "Remote G9N9N", options)
    {
        devices = audio.addStandardDevices();
        // Each button event is recorded as "down code [raw] @time", where the time is the queue's
        // virtual clock. For example, an event at 1.5 s ends in "@1.500".
        mic.handleButtonDown = [this](const std::string& code, const std::string& raw, SignalChannel) {
            buttons.push_back("down " + code + " [" + raw + "] @" + stamp());
        };
        mic.handleButtonUp = [this](const std::string& code, const std::string& raw, SignalChannel) {
            buttons.push_back("up " + code + " [" + raw + "] @" + stamp());
        };
        mic.updateStatusIcon = [this] { ++iconUpdates; };
        // The monitor callbacks are set before `connect()` runs at the end of the constructor. If
        // they were set later, the events raised while `connect()` drains the queue would not
        // reach `mic`.
        monitor.onStateChanged = [this](ATVVConnectionState s) { mic.handleStateChanged(s); };
        monitor.onCapabilities = [this](const ATVVCapabilities& c) { mic.handleCapabilities(c); };
        monitor.onAudioSync
            = [this](ATVVCodec c, uint16_t s, int16_t p, uint8_t i) { mic.handleAudioSync(c, s, p, i); };
        monitor.onAudioStart = [this](uint8_t r, ATVVCodec c, uint8_t id, const std::vector<uint8_t>& b) {
            mic.handleAudioStart(r, c, id, b);
        };
        monitor.onAudioStop = [this](uint8_t r, const std::vector<uint8_t>& b) { mic.handleAudioStop(r, b); };
        monitor.onAudioPacket = [this](const std::vector<uint8_t>& b) { mic.handleAudioPacket(b); };
        monitor.onVoicePressed = [this](const std::vector<uint8_t>& b) { mic.handleVoicePressed(b); };
        monitor.onVoiceReleased = [this](const std::vector<uint8_t>& b) { mic.handleVoiceReleased(b); };
        if (bringUp) connect();
    }

    void connect()
    {
        bluetooth.attach(remote);
        monitor.start();
        // This runs the work queued by `attach` and `start`. `EXPECT_EQ` rather than `ASSERT_EQ`
        // lets the test go on and report more failures if the remote never becomes ready.
        queue.runPending();
        EXPECT_EQ(monitor.state(), ATVVConnectionState::ready);
        // Clearing the writes and the log after bring-up drops the setup traffic, so a test's
        // checks start from an empty record.
        remote.clearWrites();
        clearLog();
    }

    // The edit is applied through the view model's config, the same config the coordinator and the
    // input switcher were given.
    void configure(const std::function<void(AppConfig&)>& edit) { vm.config.modify(edit); }

    // Writes to the remote since the last clearWrites(), as hex.
    std::vector<std::string> writes() const
    {
        std::vector<std::string> out;
        for (const auto& w : remote.writes()) out.push_back(hex::format(w.value));
        return out;
    }
    // Like `writes()`, but each entry also carries the virtual time of the write, in the same
    // format as `stamp()`.
    std::vector<std::string> writesAt() const
    {
        std::vector<std::string> out;
        for (const auto& w : remote.writes()) out.push_back(hex::format(w.value) + " @" + stamp(w.time));
        return out;
    }

    // Log rows oldest first, as "code|event|summary" (rows before clearLog() left out).
    std::vector<std::string> rows() const
    {
        std::vector<std::string> out;
        const auto& logs = vm.logs.get();
        // The log holds its newest row at the front (see `lastRow`), so iterating in reverse gives
        // oldest first.
        for (auto it = logs.rbegin(); it != logs.rend(); ++it) {
            out.push_back(it->code + "|" + it->event + "|" + it->actionSummary);
        }
        // This drops the first `seenRows` rows, which are the ones that existed at `clearLog()`.
        // For example, with 5 rows and `clearLog()` called at 3, only the last 2 are returned.
        // `std::min` keeps the start within range if the log has fewer rows than `seenRows`.
        return std::vector<std::string>(out.begin() + static_cast<long>(std::min(out.size(), seenRows)), out.end());
    }
    std::vector<std::string> rowCodes() const
    {
        std::vector<std::string> out;
        // A row's code is its text before the first '|'.
        for (const auto& row : rows()) out.push_back(row.substr(0, row.find('|')));
        return out;
    }
    // Unlike `rows()`, this ignores `clearLog()`: it returns the newest row even if that row came
    // before the clear, and null only when the log is empty.
    const SignalLogEntry* lastRow() const { return vm.logs->empty() ? nullptr : &vm.logs->front(); }
    void clearLog() { seenRows = vm.logs->size(); }

    std::string defaultInput() const { return audio.defaultInputName(); }
    std::string stamp() const { return stamp(queue.now()); }
    // Formats a time with three decimals, e.g. 0.25 becomes "0.250". The 32-byte buffer is ample
    // for the times these tests reach.
    static std::string stamp(double t)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", t);
        return text;
    }

    // Members are built in declaration order. `mic` comes last because its constructor takes
    // `monitor`, `bridge`, `decoder`, `vm` and `inputs`, and `inputs` needs `vm`. Moving a member
    // above one it is given would pass it an unbuilt object.
    SimATVVRemote remote;
    ATVVVoiceMonitor monitor{queue, bluetooth};
    SimAudioSystem::StandardDevices devices;
    VirtualMicAudioBridge bridge{audio};
    ATVVADPCMDecoder decoder;
    RemoteBarViewModel vm{AppConfig::defaultConfig(), defaults, loginItem, wallClock};
    DefaultInputSwitcher inputs{queue, audio, vm, dir.path() / "VendrelVirtualMic.driver"};
    MicSessionCoordinator mic{queue, monitor, bridge, audio, decoder, vm, inputs};
    std::vector<std::string> buttons;
    int iconUpdates = 0;
    // The number of log rows present at the last `clearLog()`. `rows()` skips that many from the
    // oldest end.
    size_t seenRows = 0;
};

} // namespace tovaro::test
