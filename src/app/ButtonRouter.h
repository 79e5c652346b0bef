#pragma once

#include "core/Lifetime.h"
#include "model/MappedAction.h"
#include "ui/SignalLogEntry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace tovaro {

class ActionDispatcher;
class KeyHoldScheduler;
class MainQueue;
class RemoteBarViewModel;

// Everything one fired action carries through the trigger: the action, where it came from, and
// how success is logged.
struct TriggerRequest {
    MappedAction action;
    std::string code;
    std::string rawHex;
    SignalChannel channel = SignalChannel::system;
    std::string bindingLabel;
    std::string eventName;
    // When present, success also sets the status line (prefix + label + summary).
    std::optional<std::string> statusPrefix;
    bool allowRepeat = false;
};

// The button side of the application delegate: turns usage events of the two input channels
// (and the voice button, through handleButtonDown/handleButtonUp) into actions. It drops a log
// event that repeats a HID edge of the last 0.15 s, keeps the one button that is down, and runs
// its press / long press / auto-repeat / hold / safety-release machine on the dispatcher and the
// hold scheduler. Every step leaves a row in the signal log and a status line.
//
// Main queue only. Timer handlers hold the router weakly and do nothing once it is gone.
class ButtonRouter {
public:
    static constexpr double duplicateWindow = 0.15;
    static constexpr double minimumLongPressDelay = 0.25;
    static constexpr double repeatInitialDelay = 0.36;
    static constexpr double repeatInterval = 0.085;
    static constexpr double safetyReleaseDelay = 60;
    static constexpr double highlightLinger = 0.18;

    // Everything referenced must outlive the router.
    ButtonRouter(MainQueue& queue, RemoteBarViewModel& vm, ActionDispatcher& dispatcher, KeyHoldScheduler& scheduler);
    ButtonRouter(const ButtonRouter&) = delete;
    ButtonRouter& operator=(const ButtonRouter&) = delete;

    // --- Hooks the delegate fills (an unset hook is skipped) -----------------------------------
    // The log monitor's updateActiveUsage: told "no usage" whenever a held button is released.
    std::function<void(std::optional<std::uint16_t>)> updateActiveUsage;
    // Re-reads the permissions after an action could not be sent.
    std::function<void()> refreshAccessibilityStatus;
    // The microphone selection in front of every fired action. When set it receives the
    // request and decides whether and when perform() runs (and what happens to the microphone
    // around it); unset, every request is performed at once.
    std::function<void(const TriggerRequest&)> micSelection;

    // --- Entries -------------------------------------------------------------------------------
    // The handlers of the HID and log monitors' usage events (usage 0: every key released).
    void iohidUsageEvent(std::uint16_t usage, std::int64_t reportID, std::span<const std::uint8_t> bytes);
    void logUsageEvent(std::uint16_t usage, std::int64_t reportID, std::span<const std::uint8_t> bytes);
    void handleButtonDown(const std::string& code, const std::string& rawHex, SignalChannel channel);
    void handleButtonUp(const std::string& code, const std::string& rawHex, SignalChannel channel);
    // Arms the release of `code` after safetyReleaseDelay, for a release report that never comes.
    void scheduleSafetyRelease(const std::string& code);
    // Runs every action routing fires: the microphone selection if there is one, else perform.
    void triggerWithMicCoordination(const TriggerRequest& request);
    // The common path: dispatch, then log success (and arm auto-repeat) or report the refusal.
    void perform(const TriggerRequest& request);

    // "R<report id>: " followed by the bytes as upper-case hex pairs separated by blanks.
    static std::string rawHex(std::int64_t reportID, std::span<const std::uint8_t> bytes);

    // --- State, for the delegate's other parts and for tests -----------------------------------
    const std::optional<std::string>& activeCode() const { return activeCode_; }
    bool activeLongPressFired() const { return activeLongPressFired_; }
    const std::optional<MappedAction>& activeHoldAction() const { return activeHoldAction_; }
    std::optional<double> lastIOHIDEventAt() const { return lastIOHIDEventAt_; }
    std::uint16_t lastIOHIDUsage() const { return lastIOHIDUsage_; }

private:
    void routeUsage(std::uint16_t usage, const std::string& raw, SignalChannel channel);
    void log(SignalChannel channel, const std::string& code, const std::string& rawHex, std::string_view event,
        const std::string& summary, bool warning);
    void setStatus(std::string text);

    MainQueue& queue_;
    RemoteBarViewModel& vm_;
    ActionDispatcher& dispatcher_;
    KeyHoldScheduler& scheduler_;

    std::optional<std::string> activeCode_;
    bool activeLongPressFired_ = false;
    std::optional<MappedAction> activeHoldAction_;
    std::optional<double> lastIOHIDEventAt_;
    std::uint16_t lastIOHIDUsage_ = 0;
    // Last, so queued work stops before anything else of the router goes.
    Lifetime life_;
};

} // namespace tovaro
