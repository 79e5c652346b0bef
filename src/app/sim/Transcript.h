#pragma once

#include "platform/EventPoster.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <iosfwd>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tovaro {
struct AppConfig;
struct SignalLogEntry;
} // namespace tovaro

namespace tovaro::sim {

// Writes the effects of a simulated run as JSON Lines: one object per effect with the virtual
// time "t" (seconds, exactly three decimals) and one key naming the effect. Effects are written
// as they happen, so they come out in time order.
//
// Thread-safe: a line is written whole under a lock (events may be posted from other threads).
class Transcript {
public:
    // With `flushEachLine` every line reaches the stream's file as it is written, so a run in
    // real time can be followed, and ends abruptly without losing what it did.
    explicit Transcript(std::ostream& out, bool flushEachLine = false);

    // A synthetic event. The release halves of a click and of typed text are the same effect as
    // their press and are left out.
    void post(double t, const PostedEvent& event);
    void run(double t, const std::string& path, const std::vector<std::string>& arguments);
    // kind: "url", "app" or "reveal".
    void open(double t, std::string_view kind, const std::string& target);
    void row(double t, const SignalLogEntry& entry);
    void status(double t, const std::string& text);
    void config(double t, const AppConfig& config);
    void atvvWrite(double t, std::span<const std::uint8_t> bytes);
    void defaultInput(double t, const std::string& name);
    // "start:<device name>" or "stop".
    void bridge(double t, const std::string& text);

    // The JSON value of a posted event, or null for the halves that are left out.
    static nlohmann::ordered_json postValue(const PostedEvent& event);
    // "%.3f" of the time, without a minus sign for a negative zero.
    static std::string formatTime(double t);

    size_t linesWritten() const;

private:
    void write(double t, std::string_view key, const nlohmann::ordered_json& value);

    std::ostream& out_;
    bool flushEachLine_;
    mutable std::mutex mutex_;
    size_t lines_ = 0;
};

} // namespace tovaro::sim
