// Latency of one button press through the whole application core on the simulated machine:
// from the moment the remote's input report is handed to the HID system until the first
// synthetic key event reaches the event poster. That path is the HID monitor's report
// callback, usage decoding, button routing (binding lookup, status line, signal-log row), the
// dispatcher and the poster. Each iteration is timed by hand; the median and the 99th
// percentile over all iterations are reported as counters (in microseconds).
#include "app/AppDelegate.h"
#include "app/sim/SimulatedMachine.h"
#include "core/ManualMainQueue.h"
#include "model/RemoteButtonCatalog.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

using namespace tovaro;
using Steady = std::chrono::steady_clock;

namespace {

// The simulated machine with a launched application and an attached remote.
struct RunningApp {
    RunningApp()
    {
        delegate.emplace(machine.environment());
        delegate->applicationDidFinishLaunching();
        HidDeviceInfo info;
        info.vendorId = RemoteButtonCatalog::chromecastVID;
        info.productId = RemoteButtonCatalog::chromecastPID;
        info.product = "Chromecast Remote";
        info.physicalDeviceID = "BENCH-REMOTE";
        remote = machine.hid.attach(info);
        queue.runPending();
        machine.poster.setOnPost([this](const SimEventPoster::Posted&) {
            if (!firstPostAt) firstPostAt = Steady::now();
        });
    }

    // A consumer-control report (id 2) carrying `usage`.
    void send(uint16_t usage)
    {
        machine.hid.sendInputReport(
            remote, 2, {0x02, static_cast<uint8_t>(usage & 0xFF), static_cast<uint8_t>(usage >> 8)});
        queue.runPending();
    }

    ManualMainQueue queue;
    sim::SimulatedMachine machine{queue};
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
    RunningApp app;
    std::vector<double> micros;
    micros.reserve(1 << 16);
    for (auto _ : state) {
        app.firstPostAt.reset();
        const auto start = Steady::now();
        app.send(usage);
        const auto end = app.firstPostAt.value_or(Steady::now());
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        micros.push_back(seconds * 1e6);

        // Untimed: the release, then let the highlight and cancelled timers fall due, and keep
        // the poster's record small.
        app.send(0);
        app.queue.advance(0.2);
        if (micros.size() % 512 == 0) app.machine.poster.clear();
    }
    if (app.machine.poster.keyStrokes().empty() && !micros.empty()) state.SkipWithError("no key event was posted");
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
