// Throughput of the unified-log line parser: every line the `log stream` child writes goes
// through parse (and, for reports, decodeUsage) on the monitor's queue.
#include "macos/input/BTLEServerLogParser.h"
#include "input/HidUsageDecoder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

using tovaro::BTLEServerLogParser;
using tovaro::HidUsageDecoder;

namespace {

// Builds the columns before the message, varied by index. For example, index 3 gives second 03,
// microseconds 23757 (3 * 7919), thread 0x1a2e and pid 103.
std::string prefix(int index, const char* process)
{
    // snprintf truncates anything past 128 bytes instead of overrunning. The process names used
    // here are short.
    char buffer[128];
    std::snprintf(buffer, sizeof buffer,
        "2026-12-13 10:15:%02d.%06d+0000 0x%04x     Default     0x0    %-6d 0    %s: ", index % 60,
        (index * 7919) % 1000000, 0x1a2b + index % 7, 100 + index % 50, process);
    return buffer;
}

// Lines that a stream over the Bluetooth subsystem shows most of the time.
std::vector<std::string> unrelatedLines()
{
    const char* bodies[] = {
        "(CoreBluetooth) [com.apple.bluetooth:Server.LE.Connection] Connection parameters updated for device "
        "\"0A1B2C3D-0000-4000-8000-00AABBCCDDEE\": interval 15 ms, latency 44, timeout 2000 ms",
        "(CoreBluetooth) Received ATT read request on handle 0x0003 from device 5F2E…",
        "[com.apple.bluetooth:Server.Core] Scanning for 0 services with 2 scan filters, duplicate filter enabled",
        "(IOBluetooth) HCI event: LE Advertising Report, 1 reports, RSSI -71 dBm, address 7C:2E:0D:11:22:33",
        "[com.apple.bluetooth:Server.GATT] Received GATT notification on handle 0x0028 (length 2) for service "
        "battery",
        "Dispatching GATT write response for device \"5F2E0000-0000-4000-8000-001122334455\" handle 0x002b",
        "(CoreBluetooth) Sending sync message \"CBMsgIdCharacteristicNotify\" to client com.apple.BTLEServer",
        "[com.apple.bluetooth:Server.Power] Controller power state changed: on (reason: user)",
        "(BTLEServer) Updated battery level for device \"Chromecast Remote\" to 82%",
        "(BTLEServer) HID report descriptor read, 132 bytes, 4 input reports, 1 output report",
    };
    std::vector<std::string> lines;
    int index = 0;
    for (const char* body : bodies) {
        // Even indices get BTLEServer and odd ones bluetoothd, so the parser sees both process
        // names.
        lines.push_back(prefix(index, index % 2 ? "bluetoothd" : "BTLEServer") + body);
        ++index;
    }
    return lines;
}

// Reports in both body forms, {length = N, bytes = 0x…} and <hex>. One hex body contains a space,
// and two carry all-zero payloads.
std::vector<std::string> reportLines()
{
    std::vector<std::string> lines;
    const char* bodies[] = {
        "(CoreBluetooth) Updated input report for ID #1: {length = 1, bytes = 0x03}",
        "(CoreBluetooth) Updated input report for ID #1: {length = 2, bytes = 0x0000}",
        "(CoreBluetooth) Updated input report for ID #2: <e900>",
        "(CoreBluetooth) Updated input report for ID #2: <0000>",
        "(CoreBluetooth) Updated input report for ID #1: {length = 2, bytes = 0x0007}",
        "(CoreBluetooth) Updated input report for ID #2: <ea 00>",
    };
    int index = 0;
    for (const char* body : bodies) lines.push_back(prefix(index++, "BTLEServer") + body);
    return lines;
}

// Lines that are not plain reports: a report whose payload is redacted, and a GATT dispatch line
// from bluetoothd.
std::vector<std::string> otherMatchingLines()
{
    return {
        prefix(1, "BTLEServer") + "(CoreBluetooth) Updated input report for ID #1: <private>",
        prefix(2, "bluetoothd")
            + "[com.apple.bluetooth:Server.GATT] Dispatching GATT notification for device "
              "\"0A1B2C3D-0000-4000-8000-00AABBCCDDEE\" with handle 0x0028",
    };
}

// Roughly what a busy stream looks like: mostly unrelated chatter, each key press a dispatch
// line plus a report line, some redacted reports.
std::vector<std::string> mixedLines()
{
    std::vector<std::string> lines;
    auto unrelated = unrelatedLines();
    auto reports = reportLines();
    auto others = otherMatchingLines();
    // Each round adds the 10 unrelated lines, the dispatch line and two reports (indices round and
    // round + 3, modulo 6). Even rounds also add the redacted line. That makes 14, 13, 14 and 13
    // lines, 54 in all.
    for (int round = 0; round < 4; ++round) {
        lines.insert(lines.end(), unrelated.begin(), unrelated.end());
        lines.push_back(others[1]);
        lines.push_back(reports[static_cast<size_t>(round) % reports.size()]);
        lines.push_back(reports[static_cast<size_t>(round + 3) % reports.size()]);
        if (round % 2 == 0) lines.push_back(others[0]);
    }
    return lines;
}

// Parses one line per iteration, walking the list cyclically so every line is parsed equally
// often.
void run(benchmark::State& state, const std::vector<std::string>& lines)
{
    size_t index = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string& line = lines[index];
        // Wraps to 0 after the last line without a modulo.
        index = index + 1 == lines.size() ? 0 : index + 1;
        bytes += line.size();
        auto parsed = BTLEServerLogParser::parse(line);
        if (parsed) {
            // Only parsed reports go on to decodeUsage. Failed parses and non-report results cost
            // only the parse.
            if (auto* report = parsed->asReport()) {
                auto usage = HidUsageDecoder::decodeUsage(report->reportID, report->bytes);
                benchmark::DoNotOptimize(usage);
            }
        }
        benchmark::DoNotOptimize(parsed);
    }
    // Items are lines. Bytes are summed from the lines actually parsed, so the mixed stream
    // reports its real throughput.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_ReportLines(benchmark::State& state)
{
    run(state, reportLines());
}
void BM_UnrelatedLines(benchmark::State& state)
{
    run(state, unrelatedLines());
}
void BM_MixedStream(benchmark::State& state)
{
    run(state, mixedLines());
}

} // namespace

BENCHMARK(BM_ReportLines);
BENCHMARK(BM_UnrelatedLines);
BENCHMARK(BM_MixedStream);
