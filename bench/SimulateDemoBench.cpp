// Wall-clock cost of `tovaro simulate demo`: the whole application core on the simulated machine
// playing the built-in scenario (76 virtual seconds) in virtual time. The demo is meant to
// finish well within two seconds.
#include "app/sim/DemoScenario.h"
#include "app/sim/Scenario.h"
#include "app/sim/SimulatedWorld.h"
#include "app/sim/Transcript.h"

#include <benchmark/benchmark.h>

#include <sstream>

namespace {

void SimulateDemo(benchmark::State& state)
{
    const auto scenario = tovaro::sim::Scenario::parse(tovaro::sim::demoScenarioText());
    size_t lines = 0;
    for (auto _ : state) {
        std::ostringstream out;
        tovaro::sim::Transcript transcript(out);
        tovaro::sim::SimulatedWorld world(transcript, {});
        world.run(scenario);
        lines = transcript.linesWritten();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["transcriptLines"] = static_cast<double>(lines);
}
BENCHMARK(SimulateDemo)->Unit(benchmark::kMillisecond);

void ParseDemoScenario(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(tovaro::sim::Scenario::parse(tovaro::sim::demoScenarioText()));
}
BENCHMARK(ParseDemoScenario)->Unit(benchmark::kMicrosecond);

} // namespace
