// Latency of a key combination from ActionDispatcher::trigger to the key event posted, for the
// real X11 poster (XTEST on a private Xvfb the benchmark starts and stops itself) beside the
// simulated poster. "Posted" is the moment the poster has handed the key-down to the X server
// (its request written to the connection); the second X11 figure also waits until the server has
// handled the whole combination. Each iteration is timed by hand; the median and the 99th
// percentile over all iterations are reported as counters (in microseconds).
#include "actions/ActionDispatcher.h"
#include "app/sim/TranscribingPorts.h"
#include "core/ManualMainQueue.h"
#include "platform/linux/X11EventPoster.h"
#include "platform/sim/SimEventPoster.h"
#include "platform/sim/SimProcessLauncher.h"
#include "platform/sim/SimWorkspace.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <variant>
#include <vector>

#include "platform/linux/support/PrivateXServer.h"

using namespace tovaro;
using Steady = std::chrono::steady_clock;

namespace {

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// Command-C: a modifier press, the key down and up, the modifier release.
const MappedAction commandC{
    .kind = ActionKind::keyCombo, .keyCode = 8, .modifiers = std::vector<std::string>{"command"}};

// Times `trigger` to the key-down posted; `after` runs untimed, or timed when `timeAfter`.
template <typename After>
void measure(benchmark::State& state, EventPoster& poster, ManualMainQueue& queue, bool timeAfter, After after)
{
    // The transcribing poster reports each event once it was handed to the real one.
    std::optional<Steady::time_point> firstKeyDownPosted;
    sim::TranscribingEventPoster timing(poster, [&](const SimEventPoster::Event& event) {
        const auto* key = std::get_if<KeyStroke>(&event);
        if (key && key->down && !key->modifierChange && !firstKeyDownPosted) firstKeyDownPosted = Steady::now();
    });
    SimProcessLauncher launcher;
    SimWorkspace workspace;
    ActionDispatcher dispatcher(timing, launcher, workspace, queue, DesktopFlavour::linuxDesktop);
    std::vector<double> micros;
    micros.reserve(1 << 16);
    for (auto _ : state) {
        firstKeyDownPosted.reset();
        const auto start = Steady::now();
        if (!dispatcher.trigger(commandC)) {
            state.SkipWithError("the key combination was not posted");
            break;
        }
        auto end = firstKeyDownPosted.value_or(Steady::now());
        if (timeAfter) {
            after();
            end = Steady::now();
        } else {
            after();
        }
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        micros.push_back(seconds * 1e6);
    }
    state.counters["median_us"] = percentile(micros, 0.5);
    state.counters["p99_us"] = percentile(micros, 0.99);
}

void BM_TriggerToKeyPosted_Simulated(benchmark::State& state)
{
    ManualMainQueue queue;
    SimEventPoster poster(queue.clock());
    size_t iterations = 0;
    measure(state, poster, queue, false, [&] {
        if (++iterations % 512 == 0) poster.clear();
    });
}

struct X11Rig {
    X11Rig()
        : poster(server.display(), &queue)
    {
    }
    test::PrivateXServer server;
    ManualMainQueue queue;
    X11EventPoster poster;
};

void BM_TriggerToKeyPosted_X11(benchmark::State& state)
{
    X11Rig rig;
    if (!rig.poster.isConnected()) {
        state.SkipWithError(("no private X server: " + rig.server.error() + " " + rig.poster.failure()).c_str());
        return;
    }
    // Untimed: the server handles each combination before the next, so requests never pile up.
    measure(state, rig.poster, rig.queue, false, [&] { rig.poster.sync(); });
    rig.poster.stop();
}

void BM_TriggerToCombinationHandledByServer_X11(benchmark::State& state)
{
    X11Rig rig;
    if (!rig.poster.isConnected()) {
        state.SkipWithError(("no private X server: " + rig.server.error() + " " + rig.poster.failure()).c_str());
        return;
    }
    measure(state, rig.poster, rig.queue, true, [&] { rig.poster.sync(); });
    rig.poster.stop();
}

} // namespace

BENCHMARK(BM_TriggerToKeyPosted_Simulated)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TriggerToKeyPosted_X11)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TriggerToCombinationHandledByServer_X11)->UseManualTime()->Unit(benchmark::kMicrosecond);
