#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tovaro {

// Decides whether a report line of the unified log comes from the remote we serve. bluetoothd
// names the device of each packet just before BTLEServer logs its report, so a report that
// follows a dispatch line for another device within a short window belongs to that device.
// A plain value; its owner (the log stream monitor) keeps it on its own queue.
struct ReportAttributionState {
    // The remote whose reports are wanted; absent or empty accepts every report.
    std::optional<std::string> targetDeviceUUID;
    // The device named by the latest dispatch line, upper-cased, and when that line was read.
    std::optional<std::string> lastDispatchUUID;
    std::optional<double> lastDispatchTime; // seconds
    // The usage last accepted as pressed on the log channel and not yet released; kept by the
    // owner after each accepted report.
    std::optional<uint16_t> activeUsage;
    // How long a dispatch line speaks for the reports after it, in seconds. Fixed at creation
    // (a plain member only so the record stays assignable).
    double attributionWindow = 0.25;

    explicit ReportAttributionState(
        std::optional<std::string> targetDeviceUUID = std::nullopt, double attributionWindow = 0.25)
        : targetDeviceUUID(std::move(targetDeviceUUID))
        , attributionWindow(attributionWindow)
    {
    }

    void recordDispatch(std::string_view uuid, double at);
    bool shouldAccept(uint16_t usage, double at) const;

    bool operator==(const ReportAttributionState&) const = default;
};

} // namespace tovaro
