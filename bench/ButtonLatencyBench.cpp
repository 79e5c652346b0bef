// Latency of one button press through the whole application core on the simulated machine:
// from the moment the remote's input report is handed to the HID system until the first
// synthetic key event reaches the event poster. That path is the HID monitor's report
// callback, usage decoding, button routing (binding lookup, status line, signal-log row), the
// dispatcher and the poster. Each iteration is timed by hand; the median and the 99th
// percentile over all iterations are reported as counters (in microseconds).
#include "app/AppDelegate.h"
#include "app/AppEnvironment.h"
#include "core/ManualMainQueue.h"
#include "model/RemoteButtonCatalog.h"
#include "platform/sim/SimAudioSystem.h"
#include "platform/sim/SimBluetooth.h"
#include "platform/sim/SimEventPoster.h"
#include "platform/sim/SimHidBus.h"
#include "platform/sim/SimKeyEventMonitor.h"
#include "platform/sim/SimLoginItem.h"
#include "platform/sim/SimPermissions.h"
#include "platform/sim/SimPowerSources.h"
#include "platform/sim/SimProcessLauncher.h"
#include "platform/sim/SimUserDefaults.h"
#include "platform/sim/SimWallClock.h"
#include "platform/sim/SimWorkspace.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

using namespace tovaro;
using Steady = std::chrono::steady_clock;

namespace {

// The simulated machine with a launched application and an attached remote.
struct Machine {
    Machine()
    {
        char pattern[] = "/tmp/tovaro-bench-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        folder = made ? made : std::filesystem::temp_directory_path().string();
        AppEnvironment env{queue, poster, keyEvents, launcher, workspace, hid, power, power, bluetooth, audio, defaults,
            loginItem, wallClock, permissions, nullptr, nullptr, std::filesystem::path(folder) / "mappings.json",
            std::nullopt, {}, "/Applications/Tovaro.app", {}};
        delegate.emplace(env);
        delegate->applicationDidFinishLaunching();
        remote = hid.attach(PropertyDictionary{{"VendorID", int64_t{RemoteButtonCatalog::chromecastVID}},
            {"ProductID", int64_t{RemoteButtonCatalog::chromecastPID}}, {"Product", std::string("Chromecast Remote")},
            {"PhysicalDeviceUniqueID", std::string("BENCH-REMOTE")}});
        queue.runPending();
        poster.setOnPost([this](const SimEventPoster::Posted&) {
            if (!firstPostAt) firstPostAt = Steady::now();
        });
    }
    ~Machine()
    {
        delegate.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // A consumer-control report (id 2) carrying `usage`.
    void send(uint16_t usage)
    {
        hid.sendInputReport(remote, 2, {0x02, static_cast<uint8_t>(usage & 0xFF), static_cast<uint8_t>(usage >> 8)});
        queue.runPending();
    }

    std::string folder;
    ManualMainQueue queue;
    SimEventPoster poster{queue.clock()};
    SimKeyEventMonitor keyEvents;
    SimProcessLauncher launcher;
    SimWorkspace workspace;
    SimHidBus hid{queue};
    SimPowerSources power{queue};
    SimBluetooth bluetooth{queue};
    SimAudioSystem audio{&queue};
    sim::SimUserDefaults defaults;
    sim::SimLoginItem loginItem;
    sim::SimWallClock wallClock{queue.clock(), WallTime{}};
    SimPermissions permissions;
    std::optional<AppDelegate> delegate;
    std::shared_ptr<SimHidDevice> remote;
    std::optional<Steady::time_point> firstPostAt;
};

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// `usage` is pressed and released each iteration; only the press is timed.
void pressLatency(benchmark::State& state, uint16_t usage)
{
    Machine machine;
    std::vector<double> micros;
    micros.reserve(1 << 16);
    for (auto _ : state) {
        machine.firstPostAt.reset();
        const auto start = Steady::now();
        machine.send(usage);
        const auto end = machine.firstPostAt.value_or(Steady::now());
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        micros.push_back(seconds * 1e6);

        // Untimed: the release, then let the highlight and cancelled timers fall due, and keep
        // the poster's record small.
        machine.send(0);
        machine.queue.advance(0.2);
        if (micros.size() % 512 == 0) machine.poster.clear();
    }
    if (machine.poster.keyboardEvents().empty() && !micros.empty()) state.SkipWithError("no key event was posted");
    state.counters["median_us"] = percentile(micros, 0.5);
    state.counters["p99_us"] = percentile(micros, 0.99);
}

// OK bound to Return: a plain key combination.
void BM_HidPressToFirstEvent_Return(benchmark::State& state)
{
    pressLatency(state, 0x0041);
}
// Up arrow: repeatable, so the press also arms the auto-repeat.
void BM_HidPressToFirstEvent_UpArrow(benchmark::State& state)
{
    pressLatency(state, 0x0042);
}

} // namespace

BENCHMARK(BM_HidPressToFirstEvent_Return)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HidPressToFirstEvent_UpArrow)->UseManualTime()->Unit(benchmark::kMicrosecond);
