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

#include <algorithm>
#include <csignal>
#include <set>
#include <sys/inotify.h>

#include "platform/linux/support/PostLineReplay.h"
#include "platform/linux/support/XRecorder.h"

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

TEST(RunCommand, TheDemosKeyPressesReachTheXServerInTheOrderOfTheTranscriptsPostLines)
{
    RunPlace place;
    ASSERT_TRUE(place.isReady()) << place.x.error();
    XRecorder recorder(place.x.display());
    ASSERT_TRUE(recorder.isOpen());
    recorder.lookUpWithModifiers = false;
    recorder.warpPointer(simulatedCursorX, simulatedCursorY);
    const auto transcriptFile = place.dir / "t.jsonl";
    RunProcess run(place,
        {"run", "--remote", "demo", "--events", "x11", "--audio", "sim", "--transcript", transcriptFile.string(),
            "--config", (place.dir / "config/mappings.json").string()});
    ASSERT_TRUE(run.isStarted());
    // What arrives is read as it comes, so the server never holds much for the recorder.
    Strings seen;
    auto take = [&] {
        for (std::string& line : recorder.take()) seen.push_back(std::move(line));
    };
    const auto exit = run.waitForEnd(demoTimeout, ConnectionNumber(recorder.display()), take);
    ASSERT_TRUE(exit) << "still running after " << demoTimeout << " s\n" << run.standardError();
    EXPECT_TRUE(exit->exited && exit->status == 0) << run.standardError();
    take();

    const auto posts = postLines(readTranscript(transcriptFile));
    ASSERT_GE(posts.size(), 60u);
    Replay expected;
    for (const auto& post : posts) expected.apply(post);
    const std::string start = "motion " + std::to_string(simulatedCursorX) + "," + std::to_string(simulatedCursorY);
    EXPECT_EQ(normalised(seen, start), expected.expected());
    EXPECT_TRUE(recorder.keysDown().empty());
    EXPECT_FALSE(recorder.anyButtonDown());
}

TEST(RunCommand, HoweverTheRunEndsNoKeyStaysDownInTheXServer)
{
    // The up key holds Shift down for as long as it is held; the remote never lets go of it.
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
        XRecorder recorder(place.x.display());
        ASSERT_TRUE(recorder.isOpen());
        const auto configFile = place.dir / "config/mappings.json";
        std::filesystem::create_directories(configFile.parent_path());
        ASSERT_TRUE(files::writeAtomically(configFile, config.encode()));
        const auto scenario = place.dir / "hold.jsonl";
        const std::string end = c.signal ? "600" : "1.5";
        ASSERT_TRUE(files::writeAtomically(scenario,
            "{\"t\":0,\"remote\":{\"name\":\"Chromecast Remote\",\"versionNumber\":272}}\n"
            "{\"t\":0.2,\"hid\":{\"reportId\":1,\"bytes\":\"03\"}}\n"
            "{\"t\":"
                + end + ",\"end\":true}\n"));
        const auto transcriptFile = place.dir / "t.jsonl";
        RunProcess run(place,
            {"--remote", "scenario:" + scenario.string(), "--events", "x11", "--transcript", transcriptFile.string(),
                "--config", configFile.string()});
        ASSERT_TRUE(run.isStarted()) << c.name;
        Strings seen;
        auto take = [&] {
            for (std::string& line : recorder.take()) seen.push_back(std::move(line));
        };
        const int xFd = ConnectionNumber(recorder.display());
        const bool held = run.waitUntil(
            [&] {
                return std::any_of(seen.begin(), seen.end(),
                    [](const std::string& line) { return line.starts_with("press Shift_L"); });
            },
            60, xFd, take);
        ASSERT_TRUE(held) << c.name << "\n" << run.standardError();
        EXPECT_FALSE(recorder.keysDown().empty()) << c.name;
        if (c.signal) run.child().signal(c.signal);
        const auto exit = run.waitForEnd(60, xFd, take);
        ASSERT_TRUE(exit) << c.name << "\n" << run.standardError();
        // An orderly end: the application's own shutdown ran and the program exited normally.
        EXPECT_TRUE(exit->exited && exit->status == 0) << c.name << "\n" << run.standardError();
        take();
        EXPECT_TRUE(recorder.keysDown().empty()) << c.name;
        EXPECT_FALSE(recorder.anyButtonDown()) << c.name;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), "release Shift_L"), 1) << c.name;
        // The transcript shows the release once, as the shutdown's.
        int releases = 0;
        for (const auto& post : postLines(readTranscript(transcriptFile)))
            if (post.at("type") == "flagsChanged" && (post.at("flags").get<uint64_t>() & 0x20000) == 0) ++releases;
        EXPECT_EQ(releases, 1) << c.name;
    }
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
