/*
 * Turns usage reports from the HID and log channels into fired actions, status lines and
 * signal-log rows. Both entry points count the packet, then routeUsage maps the usage to a button
 * code and calls handleButtonDown or handleButtonUp. Only one button is tracked at a time:
 * activeCode_ names it, and activeLongPressFired_ and activeHoldAction_ hold the state of that
 * press. Every timer armed on the hold scheduler (long press, repeat, safety release) checks
 * activeCode_ again when it runs, and each press cancels the previous press's timers. Every fired
 * action goes through triggerWithMicCoordination, so a set micSelection hook decides when perform
 * runs.
 */
#include "app/ButtonRouter.h"

#include "actions/ActionDispatcher.h"
#include "actions/KeyHoldScheduler.h"
#include "app/AppTexts.h"
#include "core/MainQueue.h"
#include "macos/input/BTLEServerLogParser.h"
#include "model/RemoteButtonCatalog.h"
#include "ui/RemoteBarViewModel.h"

#include <algorithm>

namespace tovaro {

namespace texts = appTexts::routing;

ButtonRouter::ButtonRouter(
    MainQueue& queue, RemoteBarViewModel& vm, ActionDispatcher& dispatcher, KeyHoldScheduler& scheduler)
    : queue_(queue)
    , vm_(vm)
    , dispatcher_(dispatcher)
    , scheduler_(scheduler)
{
}

std::string ButtonRouter::rawHex(std::int64_t reportID, std::span<const std::uint8_t> bytes)
{
    // The report id is written in decimal, ahead of the hex of the bytes.
    return "R" + std::to_string(reportID) + ": " + BTLEServerLogParser::formatHex(bytes);
}

// --- Usage events ---------------------------------------------------------------------------------

void ButtonRouter::iohidUsageEvent(std::uint16_t usage, std::int64_t reportID, std::span<const std::uint8_t> bytes)
{
    vm_.iohidPacketCount.set(vm_.iohidPacketCount.get() + 1);
    // Recording the time and usage of each HID edge lets logUsageEvent recognise the same edge
    // when it arrives later on the log channel.
    lastIOHIDEventAt_ = queue_.now();
    lastIOHIDUsage_ = usage;
    routeUsage(usage, rawHex(reportID, bytes), SignalChannel::iohid);
}

void ButtonRouter::logUsageEvent(std::uint16_t usage, std::int64_t reportID, std::span<const std::uint8_t> bytes)
{
    // A remote read on both channels reports each edge twice; the HID one arrives first and wins.
    // Only log events are ever dropped for this.
    if (lastIOHIDEventAt_ && queue_.now() - *lastIOHIDEventAt_ < duplicateWindow && usage == lastIOHIDUsage_) return;

    // A decoded log line proves that the logging profile works.
    vm_.isLogRedacted.set(false);
    vm_.markProfileVerified(true);
    vm_.decodedLogPacketCount.set(vm_.decodedLogPacketCount.get() + 1);
    routeUsage(usage, rawHex(reportID, bytes), SignalChannel::btleLog);
}

void ButtonRouter::routeUsage(std::uint16_t usage, const std::string& raw, SignalChannel channel)
{
    // With nothing held, a usage-0 report is ignored, so a stray release leaves no row.
    if (usage == 0) {
        if (activeCode_) handleButtonUp(*activeCode_, raw, channel);
        return;
    }
    std::string code = RemoteButtonCatalog::normalizeUsageCode(usage);
    // The optional compares equal only when it holds this code; an empty optional never matches.
    if (activeCode_ == code) return; // the same key reported again while held
    if (activeCode_) {
        // Only one button is tracked: release the held one first (without a row of its own), so
        // a short press it was waiting for still fires.
        std::string held = *activeCode_;
        // The empty raw text marks this as a release routing made up itself, so handleButtonUp
        // writes no "released" row for it.
        handleButtonUp(held, "", channel);
    }
    handleButtonDown(code, raw, channel);
}

// --- The state machine ----------------------------------------------------------------------------

void ButtonRouter::handleButtonDown(const std::string& code, const std::string& rawHex, SignalChannel channel)
{
    // Cancelling here drops the long press, repeat and safety timers of any earlier press before
    // new ones are armed.
    scheduler_.cancelAll();
    activeCode_ = code;
    activeLongPressFired_ = false;
    vm_.lastActiveCode.set(code);

    const ButtonBinding binding = vm_.ensureBindingExists(code);
    setStatus(std::string(texts::pressStatusPrefix) + binding.label + std::string(texts::pressStatusOpen) + code
        + std::string(texts::pressStatusSeparator) + std::string(rawValue(channel))
        + std::string(texts::pressStatusClose));

    const AppConfig config = vm_.config.get();
    // While paused, the press still updates the highlight and the status line and is logged, but
    // nothing fires and no safety release is armed.
    if (!config.enabled) {
        log(channel, code, rawHex, texts::pressedWhilePaused, binding.press.summary(dispatcher_.flavour()), false);
        return;
    }

    // The button bound to the mouse toggle keeps toggling while the mode is on.
    if (config.mouseModeEnabled && code != RemoteButtonCatalog::voiceCode
        && binding.press.kind != ActionKind::toggleMouseMode && dispatcher_.handleMouseModePress(code)) {
        log(channel, code, rawHex, texts::mousePressed, std::string(texts::mouseSummary), false);
        scheduleSafetyRelease(code);
        return;
    }

    // The hold starts at the press and ends in handleButtonUp, which finds it in activeHoldAction_
    // and calls endHold.
    if (binding.press.kind == ActionKind::modifierHold) {
        activeHoldAction_ = binding.press;
        dispatcher_.beginHold(binding.press);
        log(channel, code, rawHex, texts::holdBegan, binding.press.summary(dispatcher_.flavour()), false);
    } else if (binding.longPress && binding.longPress->kind != ActionKind::none) {
        // Example: longPressMs 500 gives a 0.5 s delay; longPressMs 100 gives 0.1 s, which is
        // raised to the 0.25 s minimum.
        double delay = std::max(static_cast<double>(config.longPressMs) / 1000.0, minimumLongPressDelay);
        scheduler_.scheduleLongPress(delay, life_.guard([this, code, rawHex, channel, binding] {
            if (activeCode_ != code || !binding.longPress) return;
            // Setting this flag tells handleButtonUp that the long press has fired, so the short
            // press is not fired again on release.
            activeLongPressFired_ = true;
            triggerWithMicCoordination(TriggerRequest{*binding.longPress, code, rawHex, channel, binding.label,
                std::string(texts::longPressFired), std::string(texts::longPressStatusPrefix), false});
        }));
        log(channel, code, rawHex, texts::pressWaiting,
            std::string(texts::waitingShortPrefix) + binding.press.summary(dispatcher_.flavour())
                + std::string(texts::waitingLongPrefix) + binding.longPress->summary(dispatcher_.flavour()),
            false);
    } else {
        // Only this immediate path sets allowRepeat, so only buttons without a long press can
        // auto-repeat.
        triggerWithMicCoordination(TriggerRequest{
            binding.press, code, rawHex, channel, binding.label, std::string(texts::pressFired), std::nullopt, true});
    }
    scheduleSafetyRelease(code);
}

void ButtonRouter::handleButtonUp(const std::string& code, const std::string& rawHex, SignalChannel channel)
{
    // These are read before the matched branch below resets them.
    const bool longPressFired = activeLongPressFired_;
    const std::optional<MappedAction> holdAction = activeHoldAction_;

    // A release of a code that is not held leaves the tracked press and its timers alone. It can
    // still clear the highlight and end a hold or a mouse-mode press, but it fires no short press.
    const bool matched = activeCode_ == code;
    if (matched) {
        scheduler_.cancelAll();
        activeCode_.reset();
        activeLongPressFired_ = false;
        activeHoldAction_.reset();
        if (updateActiveUsage) updateActiveUsage(std::nullopt);
    }

    if (vm_.lastActiveCode.get() == code) {
        // The highlight of the last button lingers a moment after its release; a later press of
        // the same button keeps it, so the task checks again when it runs instead of being withdrawn.
        queue_
            .after(highlightLinger, life_.guard([this, code] {
                if (activeCode_ == code) return;
                if (vm_.lastActiveCode.get() == code) vm_.lastActiveCode.set(std::nullopt);
            }))
            .detach();
    }

    // A hold ends here, before the mouse-mode and short-press checks, and its row replaces the
    // plain release row.
    if (holdAction) {
        dispatcher_.endHold(*holdAction);
        log(channel, code, rawHex, texts::holdReleased, holdAction->summary(dispatcher_.flavour()), false);
        return;
    }

    const AppConfig config = vm_.config.get();
    // A release the mouse mode takes ends here and leaves no row.
    if (config.mouseModeEnabled && dispatcher_.handleMouseModeRelease(code)) return;
    if (!matched) return;
    if (!config.enabled) return;

    // The binding as it is now, not as it was at the press.
    auto found = std::find_if(config.bindings.begin(), config.bindings.end(),
        [&](const ButtonBinding& binding) { return binding.code == code; });
    // If the binding has since been removed, or its long press cleared, no short press fires and
    // the release is logged as plain.
    if (found != config.bindings.end() && found->longPress && found->longPress->kind != ActionKind::none
        && !longPressFired) {
        // The short press of a button with a long press fires on release.
        triggerWithMicCoordination(TriggerRequest{found->press, code, rawHex, channel, found->label,
            std::string(texts::releaseClick), std::string(texts::releaseClickStatusPrefix), false});
        return;
    }
    if (rawHex.empty()) return; // a release routing made up itself leaves no row
    log(channel, code, rawHex, texts::released, "", false);
}

void ButtonRouter::scheduleSafetyRelease(const std::string& code)
{
    scheduler_.scheduleSafetyTimeout(safetyReleaseDelay, life_.guard([this, code] {
        // The made-up release carries the raw text "timeout" on the system channel, so unlike a
        // release routing makes up itself it does leave a row.
        if (activeCode_ == code) handleButtonUp(code, std::string(texts::timeoutRaw), SignalChannel::system);
    }));
}

// --- Trigger --------------------------------------------------------------------------------------

void ButtonRouter::triggerWithMicCoordination(const TriggerRequest& request)
{
    if (micSelection) {
        micSelection(request);
        return;
    }
    perform(request);
}

void ButtonRouter::perform(const TriggerRequest& request)
{
    const bool sent = dispatcher_.trigger(request.action);
    const std::string summary = request.action.summary(dispatcher_.flavour());
    // An action of kind none that is not sent is not treated as a refusal; it is logged like a
    // success.
    if (!sent && request.action.kind != ActionKind::none) {
        if (refreshAccessibilityStatus) refreshAccessibilityStatus();
        setStatus(std::string(texts::notSentStatusPrefix) + summary + std::string(texts::notSentStatusSuffix));
        log(request.channel, request.code, request.rawHex, texts::notSentEvent,
            std::string(texts::notSentSummaryPrefix) + summary, true);
        return;
    }

    if (request.statusPrefix)
        setStatus(*request.statusPrefix + " " + request.bindingLabel + std::string(texts::firedStatusArrow) + summary);
    log(request.channel, request.code, request.rawHex, request.eventName, summary, false);

    // Checking activeCode_ again matters because micSelection may run perform after the button is
    // already up. Example: a held repeatable key first repeats 0.36 s after it fires and then
    // every 0.085 s, about twelve times a second.
    if (request.allowRepeat && sent && request.action.repeatable && activeCode_ == request.code) {
        scheduler_.scheduleRepeat(
            repeatInitialDelay, repeatInterval, life_.guard([this, action = request.action, code = request.code] {
                if (activeCode_ == code) dispatcher_.trigger(action);
            }));
    }
}

// --- Helpers --------------------------------------------------------------------------------------

void ButtonRouter::log(SignalChannel channel, const std::string& code, const std::string& rawHex,
    std::string_view event, const std::string& summary, bool warning)
{
    // Every row goes through the view model, which builds and stores the entry.
    vm_.appendLog(vm_.makeLogEntry(channel, code, rawHex, std::string(event), summary, warning));
}

void ButtonRouter::setStatus(std::string text)
{
    vm_.lastSignalText.set(std::move(text));
}

} // namespace tovaro
