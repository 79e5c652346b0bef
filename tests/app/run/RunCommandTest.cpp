// Whole runs of the application as a person starts it, as a separate program on an X server and
// buses of the test's own: the demo plays in real time to its end, the key presses of its
// transcript reach the X server in the same order, however the run ends nothing stays down, and
// a later start hands its switches to the running one.
#include "app/run/RunTexts.h"
#include "core/FileDescriptor.h"
#include "model/AppConfig.h"
#include "model/RemoteButtonCatalog.h"
#include "support/RunProcess.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <csignal>
#include <mutex>
#include <set>
#include <thread>

#include "platform/linux/support/PostLineReplay.h"
#include "platform/linux/support/PrivatePulseServer.h"
#include "platform/linux/support/PulseRecorder.h"
#include "platform/linux/support/SpokenNotifications.h"
#include "platform/linux/support/XRecorder.h"
#include "support/Sanitizers.h"
#include "support/SpeechFixture.h"

using namespace tovaro;
using namespace tovaro::test;

namespace {

// The demo lasts 96 s; the program gets some room beyond that to start and to end.
constexpr double demoSeconds = 96;
constexpr double demoTimeout = demoSeconds + 60;

// The top-level windows the X server maps, by their names, as they come; the toolkit's helper
// windows (one pixel wide) are left out.
class MappedWindows {
public:
    explicit MappedWindows(const std::string& displayName)
        : display_(XOpenDisplay(displayName.c_str()))
    {
        if (!display_) return;
        XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
        XSync(display_, 0);
    }
    ~MappedWindows()
    {
        if (display_) XCloseDisplay(display_);
    }
    MappedWindows(const MappedWindows&) = delete;
    MappedWindows& operator=(const MappedWindows&) = delete;

    bool isOpen() const { return display_ != nullptr; }
    int fd() const { return ConnectionNumber(display_); }

    void take()
    {
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type != MapNotify) continue;
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display_, event.xmap.window, &attributes) || attributes.width <= 1) continue;
            char* name = nullptr;
            if (XFetchName(display_, event.xmap.window, &name) && name) {
                names_.push_back(name);
                XFree(name);
            }
        }
    }
    const Strings& names() const { return names_; }

private:
    Display* display_;
    Strings names_;
};

std::vector<nlohmann::json> postLines(const std::vector<nlohmann::json>& transcript)
{
    std::vector<nlohmann::json> posts;
    for (const auto& line : transcript)
        if (line.contains("post")) posts.push_back(line.at("post"));
    return posts;
}

constexpr const char* virtualMicrophone = "com.vendrel.audio.virtual-mic.device";

// A recording application on a source for as long as it lives, on a thread of its own so the
// server never has to drop what it recorded while the test waits on the program.
class BackgroundRecorder {
public:
    BackgroundRecorder(const std::string& server, const std::string& source, uint32_t rate)
        : recorder_(server, source, rate)
    {
        if (!recorder_.isOpen()) return;
        thread_ = std::thread([this] {
            while (!stopping_) {
                std::vector<float> part = recorder_.read(recorder_.rate() / 10);
                if (part.empty()) return;
                const std::lock_guard lock(mutex_);
                samples_.insert(samples_.end(), part.begin(), part.end());
            }
        });
    }
    ~BackgroundRecorder() { stop(); }

    bool isOpen() const { return recorder_.isOpen(); }
    const std::string& error() const { return recorder_.error(); }

    // Ends the recording (after at most one more tenth of a second) and returns it.
    std::vector<float> stop()
    {
        stopping_ = true;
        if (thread_.joinable()) thread_.join();
        const std::lock_guard lock(mutex_);
        return samples_;
    }

private:
    PulseRecorder recorder_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<float> samples_;
    std::thread thread_;
};

// The sound server's default input each time it changes, in order, as `pactl subscribe` reports
// changes of the server.
class DefaultInputWatch {
public:
    DefaultInputWatch(const PrivatePulseServer& server, std::function<std::string()> query)
        : query_(std::move(query))
    {
        ChildProcess::Options options;
        options.standardOutput = ChildProcess::Output::pipe;
        subscription_ = ChildProcess::spawn("/usr/bin/env",
            {"-i", "PULSE_SERVER=" + server.address(), "HOME=/nonexistent", "PATH=/usr/bin:/bin", "pactl", "subscribe"},
            options);
        if (!subscription_) return;
        seen_.push_back(query_());
        thread_ = std::thread([this] {
            std::string pending;
            char buffer[1024];
            for (;;) {
                const ssize_t n = ::read(subscription_->standardOutput().get(), buffer, sizeof buffer);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) return;
                pending.append(buffer, size_t(n));
                if (pending.find("on server") == std::string::npos) continue;
                pending.clear();
                const std::string now = query_();
                const std::lock_guard lock(mutex_);
                if (seen_.back() != now) seen_.push_back(now);
            }
        });
    }
    ~DefaultInputWatch() { stop(); }

    bool isWatching() const { return subscription_.has_value(); }
    void stop()
    {
        if (subscription_) subscription_->terminate(2.0);
        if (thread_.joinable()) thread_.join();
    }
    Strings seen()
    {
        const std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    std::function<std::string()> query_;
    std::optional<ChildProcess> subscription_;
    std::mutex mutex_;
    Strings seen_;
    std::thread thread_;
};

size_t firstLoudSample(const std::vector<float>& samples, float level)
{
    for (size_t i = 0; i < samples.size(); ++i)
        if (std::fabs(samples[i]) > level) return i;
    return samples.size();
}

} // namespace

TEST(RunCommand, TheDemoRunsToItsEndAndEveryButtonOfTheRemoteHasARow)
{
    RunPlace place;
    ASSERT_TRUE(place.isReady()) << place.x.error();
    const auto transcriptFile = place.dir / "t.jsonl";
    const auto configFile = place.dir / "config/mappings.json";
    RunProcess run(place,
        {"run", "--remote", "demo", "--events", "sim", "--audio", "sim", "--transcript", transcriptFile.string(),
            "--config", configFile.string()});
    ASSERT_TRUE(run.isStarted());
    const auto exit = run.waitForEnd(demoTimeout);
    ASSERT_TRUE(exit) << "still running after " << demoTimeout << " s\n" << run.standardError();
    EXPECT_TRUE(exit->exited && exit->status == 0) << run.standardError();

    const auto transcript = readTranscript(transcriptFile);
    ASSERT_FALSE(transcript.empty());
    // It ran in real time to the demo's end, not shorter.
    EXPECT_GE(transcript.back().at("t").get<double>(), 95.8);
    std::set<std::string> rowCodes;
    for (const auto& line : transcript)
        if (line.contains("row")) rowCodes.insert(line.at("row").at("code").get<std::string>());
    const auto buttons = RemoteButtonCatalog::defaultBindings();
    EXPECT_EQ(buttons.size(), 15u);
    for (const ButtonBinding& button : buttons) EXPECT_TRUE(rowCodes.count(button.code)) << button.code;
    // The demo's events of the person's side were not played: the configuration keeps its
    // bindings (the demo would have rebound the YouTube key to a held right Option).
    const std::string config = files::read(configFile).value_or("");
    EXPECT_EQ(config.find("rightOption"), std::string::npos);
}

// The demo end to end, as a person's desktop would see it: the key presses of the transcript reach
// the X server in its order, the remote's speech comes out of the virtual microphone on the sound
// server, the default input moves to the virtual microphone for the utterance and back, and at
// the end nothing is held and the run's virtual microphone is gone.
TEST(RunCommand, TheDemoReachesTheXServerAndTheVirtualMicrophoneAsTheTranscriptSays)
{
    RunPlace place;
    ASSERT_TRUE(place.isReady()) << place.x.error();
    PrivatePulseServer sound;
    ASSERT_TRUE(sound.isRunning()) << sound.error();
    const auto defaultInput = [&] {
        std::string name = sound.pactl({"get-default-source"}).value_or("?");
        while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
        return name;
    };
    const std::string deskMicrophone = defaultInput();
    ASSERT_EQ(deskMicrophone, "desk_mic");
    DefaultInputWatch inputs(sound, defaultInput);
    ASSERT_TRUE(inputs.isWatching());

    XRecorder recorder(place.x.display());
    ASSERT_TRUE(recorder.isOpen());
    recorder.lookUpWithModifiers = false;
    recorder.warpPointer(simulatedCursorX, simulatedCursorY);
    const auto transcriptFile = place.dir / "t.jsonl";
    RunProcess run(place,
        {"run", "--remote", "demo", "--events", "x11", "--audio", "pulse", "--transcript", transcriptFile.string(),
            "--config", (place.dir / "config/mappings.json").string()},
        {"PULSE_SERVER=" + sound.address()});
    ASSERT_TRUE(run.isStarted());
    // What arrives is read as it comes, so the server never holds much for the recorder.
    Strings seen;
    auto take = [&] {
        for (std::string& line : recorder.take()) seen.push_back(std::move(line));
    };
    const int xFd = ConnectionNumber(recorder.display());

    // The virtual microphone is made as the application starts; from then on it is recorded.
    const auto sources = [&] { return sound.pactl({"list", "short", "sources"}).value_or(""); };
    Ticker ticker;
    ASSERT_TRUE(run.waitUntil([&] { return sources().find(virtualMicrophone) != std::string::npos; }, 30, ticker.fd(),
        [&] { ticker.take(); }))
        << run.standardError();
    BackgroundRecorder microphone(sound.address(), virtualMicrophone, 16000);
    ASSERT_TRUE(microphone.isOpen()) << microphone.error();

    const auto exit = run.waitForEnd(demoTimeout, xFd, take);
    ASSERT_TRUE(exit) << "still running after " << demoTimeout << " s\n" << run.standardError();
    EXPECT_TRUE(exit->exited && exit->status == 0) << run.standardError();
    take();
    const std::vector<float> heard = microphone.stop();
    inputs.stop();

    // Every key press of the transcript, in its order.
    const auto transcript = readTranscript(transcriptFile);
    const auto posts = postLines(transcript);
    ASSERT_GE(posts.size(), 60u);
    Replay expected;
    for (const auto& post : posts) expected.apply(post);
    const std::string start = "motion " + std::to_string(simulatedCursorX) + "," + std::to_string(simulatedCursorY);
    EXPECT_EQ(normalised(seen, start), expected.expected());
    std::set<std::string> rowCodes;
    for (const auto& line : transcript)
        if (line.contains("row")) rowCodes.insert(line.at("row").at("code").get<std::string>());
    for (const ButtonBinding& button : RemoteButtonCatalog::defaultBindings())
        EXPECT_TRUE(rowCodes.count(button.code)) << button.code;

    // The demo's utterance (the speech sample from 0.2 s on, 1.5 s of it) in what the virtual
    // microphone carried: found by its loudness, then compared piece by piece.
    const std::vector<int16_t> all = speech16k();
    const std::vector<int16_t> utterance(all.begin() + 3200, all.begin() + 3200 + 24000);
    const size_t onset = firstLoudSample(heard, 0.01);
    ASSERT_LT(onset, heard.size()) << "nothing but silence came out of the virtual microphone";
    const size_t from = onset > 8000 ? onset - 8000 : 0;
    const std::vector<float> around(
        heard.begin() + long(from), heard.begin() + long(std::min(heard.size(), from + 48000)));
    const double whole = bestCorrelation(utterance, around, 16000);
    const double pieces = piecewiseCorrelation(utterance, around, 16000, 16000 / 10);
    // Under a sanitizer the program runs several times slower and may miss real-time deadlines;
    // the speech must still be plainly there.
    EXPECT_GT(std::max(whole, pieces), underSanitizer ? 0.5 : 0.9) << "whole " << whole << ", pieces " << pieces;

    // The default input went to the virtual microphone and came back; the run's microphone went.
    const Strings changes = inputs.seen();
    EXPECT_NE(std::find(changes.begin(), changes.end(), virtualMicrophone), changes.end())
        << testing::PrintToString(changes);
    EXPECT_EQ(defaultInput(), deskMicrophone);
    EXPECT_EQ(sources().find(virtualMicrophone), std::string::npos) << sources();
    // Nothing held at the end.
    EXPECT_TRUE(recorder.keysDown().empty());
    EXPECT_FALSE(recorder.anyButtonDown());
}

TEST(RunCommand, HoweverTheRunEndsNothingStaysHeldAndTheMicrophoneIsGivenBack)
{
    // The up key holds Shift down for as long as it is held; the remote never lets go of it. A
    // tap of the voice key opens the hands-free microphone, which nothing closes either.
    AppConfig config = AppConfig::defaultConfig();
    for (ButtonBinding& binding : config.bindings)
        if (binding.code == "0x0042")
            binding.press = MappedAction{.kind = ActionKind::modifierHold, .modifier = std::string("shift")};
    struct Case {
        const char* name;
        int signal; // 0: the scenario's end
    } cases[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}, {"the scenario's end", 0}};
    for (const auto& c : cases) {
        RunPlace place;
        ASSERT_TRUE(place.isReady()) << place.x.error();
        PrivatePulseServer sound;
        ASSERT_TRUE(sound.isRunning()) << sound.error();
        const auto defaultInput = [&] {
            std::string name = sound.pactl({"get-default-source"}).value_or("?");
            while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
            return name;
        };
        const auto sources = [&] { return sound.pactl({"list", "short", "sources"}).value_or(""); };
        ASSERT_EQ(defaultInput(), "desk_mic") << c.name;
        XRecorder recorder(place.x.display());
        ASSERT_TRUE(recorder.isOpen());
        const auto configFile = place.dir / "config/mappings.json";
        std::filesystem::create_directories(configFile.parent_path());
        ASSERT_TRUE(files::writeAtomically(configFile, config.encode()));
        const auto scenario = place.dir / "hold.jsonl";
        const std::string end = c.signal ? "600" : "4";
        ASSERT_TRUE(files::writeAtomically(scenario,
            "{\"t\":0,\"remote\":{\"name\":\"Chromecast Remote\",\"versionNumber\":272}}\n"
            "{\"t\":0.2,\"atvvCtl\":\"04 01 02 03\"}\n"
            "{\"t\":0.5,\"atvvCtl\":\"00 02\"}\n"
            "{\"t\":0.8,\"hid\":{\"reportId\":1,\"bytes\":\"03\"}}\n"
            "{\"t\":"
                + end + ",\"end\":true}\n"));
        const auto transcriptFile = place.dir / "t.jsonl";
        RunProcess run(place,
            {"--remote", "scenario:" + scenario.string(), "--events", "x11", "--audio", "pulse", "--transcript",
                transcriptFile.string(), "--config", configFile.string()},
            {"PULSE_SERVER=" + sound.address()});
        ASSERT_TRUE(run.isStarted()) << c.name;
        Strings seen;
        auto take = [&] {
            for (std::string& line : recorder.take()) seen.push_back(std::move(line));
        };
        // Shift is down in the X server, the microphone is open on the remote and the default
        // input is the virtual microphone.
        Ticker ticker;
        const bool held = run.waitUntil(
            [&] {
                return std::any_of(seen.begin(), seen.end(),
                           [](const std::string& line) { return line.starts_with("press Shift_L"); })
                    && files::read(transcriptFile).value_or("").find("\"atvvWrite\":\"0C 00\"") != std::string::npos
                    && defaultInput() == virtualMicrophone;
            },
            60, ticker.fd(),
            [&] {
                ticker.take();
                take();
            });
        ASSERT_TRUE(held) << c.name << "\n" << run.standardError() << files::read(transcriptFile).value_or("");
        EXPECT_FALSE(recorder.keysDown().empty()) << c.name;
        if (c.signal) run.child().signal(c.signal);
        const auto exit = run.waitForEnd(60, ConnectionNumber(recorder.display()), take);
        ASSERT_TRUE(exit) << c.name << "\n" << run.standardError();
        // An orderly end: the application's own shutdown ran and the program exited normally.
        EXPECT_TRUE(exit->exited && exit->status == 0) << c.name << "\n" << run.standardError();
        take();
        EXPECT_TRUE(recorder.keysDown().empty()) << c.name;
        EXPECT_FALSE(recorder.anyButtonDown()) << c.name;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), "release Shift_L"), 1) << c.name;
        // The transcript shows the release once, as the shutdown's, and the microphone closed on
        // the remote once.
        const auto transcript = readTranscript(transcriptFile);
        int releases = 0;
        for (const auto& post : postLines(transcript))
            if (post.at("type") == "flagsChanged" && post.at("keyCode") == 56
                && (post.at("flags").get<uint64_t>() & 0x20000) == 0)
                ++releases;
        EXPECT_EQ(releases, 1) << c.name;
        int closes = 0;
        for (const auto& line : transcript)
            if (line.contains("atvvWrite") && line.at("atvvWrite").get<std::string>().starts_with("0D")) ++closes;
        EXPECT_EQ(closes, 1) << c.name << "\n" << files::read(transcriptFile).value_or("");
        // The sound server has its own microphone back as the default and no virtual one left.
        EXPECT_EQ(defaultInput(), "desk_mic") << c.name;
        EXPECT_EQ(sources().find(virtualMicrophone), std::string::npos) << c.name << "\n" << sources();
    }
}

TEST(RunCommand, AScenarioKeepsItsTimesWhenAServiceIsSlowToStart)
{
    // `--audio auto` with no sound server to answer waits out its start timeout before the
    // application launches; the scenario still plays from the launch on, at its own times.
    RunPlace place;
    ASSERT_TRUE(place.isReady()) << place.x.error();
    const auto scenario = place.dir / "press.jsonl";
    ASSERT_TRUE(files::writeAtomically(scenario,
        "{\"t\":0,\"remote\":{\"name\":\"Chromecast Remote\",\"versionNumber\":272}}\n"
        "{\"t\":0.5,\"hid\":{\"reportId\":1,\"bytes\":\"0B\"}}\n"
        "{\"t\":0.6,\"hid\":{\"reportId\":1,\"bytes\":\"00\"}}\n"
        "{\"t\":1,\"end\":true}\n"));
    const auto transcriptFile = place.dir / "t.jsonl";
    RunProcess run(place,
        {"--remote", "scenario:" + scenario.string(), "--events", "sim", "--audio", "auto", "--transcript",
            transcriptFile.string(), "--config", (place.dir / "config/mappings.json").string()},
        {"PULSE_SERVER=unix:" + (place.dir / "no-server").string()});
    ASSERT_TRUE(run.isStarted());
    const auto exit = run.waitForEnd(60);
    ASSERT_TRUE(exit) << run.standardError();
    EXPECT_TRUE(exit->exited && exit->status == 0) << run.standardError();
    std::optional<double> pressed;
    for (const auto& line : readTranscript(transcriptFile))
        if (!pressed && line.contains("row") && line.at("row").at("code") == "0x0224")
            pressed = line.at("t").get<double>();
    ASSERT_TRUE(pressed) << files::read(transcriptFile).value_or("");
    // At its time, give or take a busy machine; not after the 2 s the probe took.
    EXPECT_GE(*pressed, 0.45);
    EXPECT_LT(*pressed, 1.8);
}

TEST(RunCommand, AScenarioWithoutAConfigurationOfItsOwnNeverWritesThePersonsFiles)
{
    RunPlace place;
    ASSERT_TRUE(place.isReady()) << place.x.error();
    const auto scenario = place.dir / "press.jsonl";
    ASSERT_TRUE(files::writeAtomically(scenario,
        "{\"t\":0,\"remote\":{\"name\":\"Chromecast Remote\",\"versionNumber\":272}}\n"
        "{\"t\":0.3,\"hid\":{\"reportId\":1,\"bytes\":\"0B\"}}\n"
        "{\"t\":0.4,\"hid\":{\"reportId\":1,\"bytes\":\"00\"}}\n"
        "{\"t\":0.8,\"end\":true}\n"));
    const auto transcriptFile = place.dir / "t.jsonl";
    RunProcess run(place,
        {"--remote", "scenario:" + scenario.string(), "--events", "sim", "--audio", "sim", "--transcript",
            transcriptFile.string()});
    ASSERT_TRUE(run.isStarted());
    const auto exit = run.waitForEnd(60);
    ASSERT_TRUE(exit) << run.standardError();
    EXPECT_TRUE(exit->exited && exit->status == 0) << run.standardError();
    // The run had a configuration: Back posted its key.
    bool posted = false;
    for (const auto& line : readTranscript(transcriptFile)) posted = posted || line.contains("post");
    EXPECT_TRUE(posted) << files::read(transcriptFile).value_or("");
    // Yet nothing was written where the person's configuration and preferences live.
    std::error_code error;
    EXPECT_FALSE(std::filesystem::exists(place.dir / "config" / "Tovaro", error));
}

// A configuration with one binding that cannot be read: the program starts with the others (a
// press reaches the X server), says what is wrong on standard error and in the signal log, and
// leaves the file as it was.
TEST(RunCommand, OneBadBindingCostsOnlyThatBinding)
{
    RunPlace place;
    ASSERT_TRUE(place.isReady()) << place.x.error();
    XRecorder recorder(place.x.display());
    ASSERT_TRUE(recorder.isOpen());
    recorder.lookUpWithModifiers = false;

    nlohmann::json config = AppConfig::defaultConfig().toJSON();
    nlohmann::json* back = nullptr;
    for (auto& binding : config["bindings"]) {
        if (binding["code"] == "0x0042") binding["press"] = nlohmann::json{{"kind", "warp"}};
        if (binding["code"] == "0x0224") back = &binding;
    }
    ASSERT_TRUE(back);
    (*back)["press"] = nlohmann::json{{"kind", "keyCombo"}, {"keyCode", 7}}; // X
    const std::string text = config.dump(2);
    const auto configFile = place.dir / "config/mappings.json";
    std::filesystem::create_directories(configFile.parent_path());
    ASSERT_TRUE(files::writeAtomically(configFile, text));
    const auto scenario = place.dir / "press.jsonl";
    ASSERT_TRUE(files::writeAtomically(scenario,
        "{\"t\":0,\"remote\":{\"name\":\"Chromecast Remote\",\"versionNumber\":272}}\n"
        "{\"t\":0.3,\"hid\":{\"reportId\":1,\"bytes\":\"0B\"}}\n"
        "{\"t\":0.4,\"hid\":{\"reportId\":1,\"bytes\":\"00\"}}\n"
        "{\"t\":1.5,\"end\":true}\n"));
    const auto transcriptFile = place.dir / "t.jsonl";
    RunProcess run(place,
        {"--remote", "scenario:" + scenario.string(), "--events", "x11", "--audio", "sim", "--transcript",
            transcriptFile.string(), "--config", configFile.string()});
    ASSERT_TRUE(run.isStarted());
    Strings seen;
    const auto exit = run.waitForEnd(60, ConnectionNumber(recorder.display()), [&] {
        for (std::string& line : recorder.take()) seen.push_back(std::move(line));
    });
    ASSERT_TRUE(exit) << run.standardError();
    EXPECT_TRUE(exit->exited && exit->status == 0) << run.standardError();
    for (std::string& line : recorder.take()) seen.push_back(std::move(line));

    EXPECT_NE(std::find(seen.begin(), seen.end(), "press x"), seen.end()) << testing::PrintToString(seen);
    EXPECT_NE(run.standardError().find("tovaro run: " + configFile.string() + ": bindings["), std::string::npos)
        << run.standardError();
    bool rowShown = false;
    for (const auto& line : readTranscript(transcriptFile))
        if (line.contains("row") && line.at("row").at("event") == "配置有误")
            rowShown = rowShown
                || line.at("row").at("summary").get<std::string>().find("names no action kind") != std::string::npos;
    EXPECT_TRUE(rowShown) << files::read(transcriptFile).value_or("");
    EXPECT_EQ(files::read(configFile), text);
}

TEST(RunCommand, ALaterStartHandsItsSwitchesToTheRunningOneAndEnds)
{
    RunPlace place;
    ASSERT_TRUE(place.isReady()) << place.x.error();
    MappedWindows windows(place.x.display());
    ASSERT_TRUE(windows.isOpen());
    // The instance's folder, made beforehand (as private as the program makes it) so the test can
    // see the socket appear in it.
    const auto instanceFolder = place.dir / "runtime/tovaro";
    std::filesystem::create_directories(instanceFolder);
    ::chmod((place.dir / "runtime").c_str(), 0700);
    ::chmod(instanceFolder.c_str(), 0700);
    FileDescriptor changes(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    ASSERT_TRUE(changes.valid());
    ASSERT_GE(::inotify_add_watch(changes.get(), instanceFolder.c_str(), IN_CREATE | IN_MOVED_TO), 0);
    auto drainChanges = [&] {
        char buffer[4096];
        while (::read(changes.get(), buffer, sizeof buffer) > 0) { }
    };

    const auto transcriptFile = place.dir / "t.jsonl";
    RunProcess first(place,
        {"run", "--remote", "none", "--events", "sim", "--audio", "sim", "--transcript", transcriptFile.string(),
            "--config", (place.dir / "config/mappings.json").string()});
    ASSERT_TRUE(first.isStarted());
    ASSERT_TRUE(first.waitUntil(
        [&] { return std::filesystem::exists(instanceFolder / "instance"); }, 60, changes.get(), drainChanges))
        << first.standardError();

    // The later start names a service too, which cannot change a running application.
    RunProcess later(place, {"--open-settings", "--remote", "demo"});
    ASSERT_TRUE(later.isStarted());
    const auto laterExit = later.waitForEnd(30);
    ASSERT_TRUE(laterExit) << "the later start still runs";
    EXPECT_TRUE(laterExit->exited && laterExit->status == 0) << later.standardError();

    // The running one opened its settings window, and runs on.
    const bool opened = first.waitUntil(
        [&] { return std::find(windows.names().begin(), windows.names().end(), "Tovaro") != windows.names().end(); },
        30, windows.fd(), [&] { windows.take(); });
    ASSERT_TRUE(opened) << first.standardError();

    first.child().signal(SIGTERM);
    const auto exit = first.waitForEnd(60);
    ASSERT_TRUE(exit) << first.standardError();
    EXPECT_TRUE(exit->exited && exit->status == 0) << first.standardError();
    EXPECT_FALSE(std::filesystem::exists(instanceFolder / "instance"));
    int ignoredRows = 0;
    for (const auto& line : readTranscript(transcriptFile)) {
        if (!line.contains("row") || line.at("row").at("event") != runTexts::reopenEvent) continue;
        ++ignoredRows;
        EXPECT_EQ(line.at("row").at("summary"), std::string(runTexts::reopenServicesIgnoredPrefix) + "--remote");
    }
    EXPECT_EQ(ignoredRows, 1);
}
