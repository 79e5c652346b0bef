#pragma once

#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "model/MappedAction.h"
#include "platform/KeyEventMonitor.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tovaro {

// Lets the user define an action by performing it on the keyboard: while it records for an edit
// target, the next key combination becomes a keyCombo action, a lone tap of a modifier key a
// modifierTap action and two quick taps of the same modifier a doubleModifier action. It watches
// the application's own key events only. Main queue only.
class ShortcutRecorder {
public:
    using Capture = std::function<void(const MappedAction&)>;

    ShortcutRecorder(KeyEventMonitor& monitor, MainQueue& queue);
    ~ShortcutRecorder();
    ShortcutRecorder(const ShortcutRecorder&) = delete;
    ShortcutRecorder& operator=(const ShortcutRecorder&) = delete;

    // Starts recording for target `id`, or stops when `id` is the one recording. The captured
    // action goes to `onCapture`, after the recorder has gone idle.
    void toggle(const std::string& id, Capture onCapture);
    // Stops recording without capturing.
    void stop();

    // The edit target being recorded; absent when idle.
    const std::optional<std::string>& targetID() const { return targetID_; }
    // Called whenever targetID changes, with the new value.
    std::function<void(const std::optional<std::string>&)> onTargetIDChanged;

    // A second tap of the same modifier within this many seconds is a double tap.
    static constexpr double doubleTapWindow = 0.36;
    // A lone tap is reported this long after its release, unless a second tap came first.
    static constexpr double singleTapDelay = 0.38;

private:
    KeyEventVerdict handle(const KeyEvent& event);
    KeyEventVerdict handleModifierChange(const KeyEvent& event);
    void capture(const MappedAction& action);
    void setTargetID(std::optional<std::string> id);
    void checkSingleTap(const std::string& target, ModifierName modifier);

    KeyEventMonitor& monitor_;
    MainQueue& queue_;

    std::optional<std::string> targetID_;
    std::optional<KeyEventMonitor::MonitorID> localMonitor_;
    std::optional<ModifierName> lastModifier_;
    std::optional<double> lastModifierTap_;
    std::optional<ModifierName> activeSoloMod_;
    Capture callback_;
    // Queued work and the monitor's handler are guarded by it; last, so it ends first.
    Lifetime life_;
};

} // namespace tovaro
