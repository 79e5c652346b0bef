// Splitting the log tool's output into lines: bytes per second for typical output read in pipe-
// sized chunks, and for a runaway line that is being skipped.

#include "macos/input/LogLineSplitter.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace tovaro;

// Repeats a newline-terminated dispatch line and report line until the text is at least 1 MiB. The
// last pair may overshoot that size.
std::string typicalOutput()
{
    const std::string dispatch = "2026-01-01 10:00:00.000 Df bluetoothd[99:aa] [com.apple.bluetooth:Server.GATT] "
                                 "Dispatching GATT notification for device \"0A1B2C3D-0000-4000-8000-00AABBCCDDEE\"\n";
    const std::string report = "2026-01-01 10:00:00.001 Db BTLEServer[77:bb] [com.apple.bluetooth:BTLEServer] "
                               "Updated input report for ID #1: {length = 1, bytes = 0x03}\n";
    std::string out;
    while (out.size() < 1024 * 1024) out += dispatch + report;
    return out;
}

// Feeds the data in slices of range(0) bytes. substr clamps the final slice, which may be shorter.
// The splitter persists across iterations, so a line left unfinished at the end of one pass
// continues into the next.
void feedInChunks(benchmark::State& state, const std::string& data)
{
    const size_t chunk = static_cast<size_t>(state.range(0));
    LogLineSplitter splitter;
    size_t lines = 0;
    auto count = [&](std::string_view) { ++lines; };
    for (auto _ : state) {
        for (size_t position = 0; position < data.size(); position += chunk)
            splitter.feed(std::string_view(data).substr(position, chunk), count);
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(data.size()) * static_cast<int64_t>(state.iterations()));
}

void BM_TypicalOutput(benchmark::State& state)
{
    // Static, so the 1 MiB text is built once and shared by every argument.
    static const std::string data = typicalOutput();
    feedInChunks(state, data);
}
BENCHMARK(BM_TypicalOutput)->Arg(512)->Arg(16 * 1024)->Arg(64 * 1024);

void BM_RunawayLine(benchmark::State& state)
{
    // One MiB with no newline, so no complete line ever ends in this data.
    static const std::string data(1024 * 1024, 'x');
    feedInChunks(state, data);
}
BENCHMARK(BM_RunawayLine)->Arg(16 * 1024)->Arg(64 * 1024);

} // namespace
