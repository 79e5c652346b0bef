#pragma once

#include "core/MainQueue.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovaro {

// The log channel of the remote's buttons. It runs the system's unified-log tool as a child
// process that streams the Bluetooth subsystem's report and dispatch lines, cuts its output
// into lines, parses them, attributes each report line to the target remote (or to another
// device named by a dispatch line just before it) and raises usage events like the HID
// channel. Report lines whose bytes the log withholds are reported separately, so the user can
// be asked for the logging profile. A stream that fails to start or ends is restarted every
// 2 seconds until stop().
//
// Threads: every entry point may be called from any thread; it runs synchronously on the
// monitor's own serial queue ("vendrel.remote.bluetooth-log"), where all state lives. The
// child's standard output and standard error are read on threads of their own and handed to
// that queue. Callbacks are raised on the main queue, never while the serial queue is held;
// those of a stream that was restarted or stopped in between are dropped. Destroy the monitor
// on the main queue's thread (or while the main queue runs nothing); destruction stops the
// stream, and no child process or thread of the monitor outlives it.
class BTLEServerLogMonitor {
public:
    using Bytes = std::vector<uint8_t>;

    static constexpr const char* defaultExecutable = "/usr/bin/log";
    static constexpr const char* queueLabel = "vendrel.remote.bluetooth-log";
    // Longest output line (without its line feed) that is parsed; longer ones are skipped.
    static constexpr size_t lineLimit = 65536;
    static constexpr double retryDelay = 2.0;

    // The tool's predicate: the Bluetooth subsystem's BTLEServer report lines and bluetoothd's
    // dispatch lines, nothing else.
    static const std::string& predicate();
    // The tool's arguments (after the executable), each one argument; no shell is involved.
    static const std::vector<std::string>& arguments();

    // `executable` is run with arguments(); tests give a program of their own.
    explicit BTLEServerLogMonitor(MainQueue& main, std::string executable = defaultExecutable);
    ~BTLEServerLogMonitor();
    BTLEServerLogMonitor(const BTLEServerLogMonitor&) = delete;
    BTLEServerLogMonitor& operator=(const BTLEServerLogMonitor&) = delete;

    // The child process started (true), or ended or was stopped (false).
    std::function<void(bool running)> onRunningChanged;
    // An accepted report line: the usage (0: every key released), the report id, the bytes.
    std::function<void(uint16_t usage, int64_t reportID, const Bytes& bytes)> onUsageEvent;
    // A report line whose bytes the log shows as "<private>".
    std::function<void(int64_t reportID)> onRedactedPacket;
    // A start failure, an exit, or text the tool wrote to its standard error (one message per
    // chunk, trimmed).
    std::function<void(const std::string& message)> onError;

    // (Re)starts the stream; a running child process is terminated and replaced.
    void start();
    // Stops the stream and any pending restart; nothing happens when it is not running.
    void stop();

    // The remote whose reports are accepted (stored upper-cased). Setting a different
    // identifier forgets the last dispatch line; setting an equal one changes nothing.
    std::optional<std::string> targetDeviceUUID() const;
    void setTargetDeviceUUID(std::optional<std::string> uuid);
    // The usage the log channel considers held; routing sets it to absent when it releases a
    // button, so that a later release line goes through the full attribution rules.
    void updateActiveUsage(std::optional<uint16_t> usage);

    // Hands bytes to the line splitter exactly as if the child had written them to its standard
    // output (same parsing, attribution and delivery), without needing a child process. The
    // simulator feeds its log lines through here.
    void feedStandardOutput(std::string_view chunk);

    // The owner wants the stream to run (between start() and stop()).
    bool isStreamWanted() const;
    // Process id of the running child, if there is one.
    std::optional<int> childProcessID() const;
    // Advanced by every start() and every effective stop().
    uint64_t generation() const;
    // Bytes of the unfinished output line held now (never more than lineLimit).
    size_t bufferedLineBytes() const;

    class Core;

private:
    std::shared_ptr<Core> core_;
};

} // namespace tovaro
