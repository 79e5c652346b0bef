/*
 * Records a keyboard shortcut for one edit target through a local key-event monitor installed by
 * toggle and removed by stop. Key-downs become keyCombo actions at once. Modifier presses and
 * releases are tracked across flags-changed events, and only a release of the last-pressed
 * modifier counts as a tap. A second matching tap within doubleTapWindow captures a
 * doubleModifier. Otherwise a delayed checkSingleTap reports a modifierTap. capture copies the
 * callback, stops, then calls it, so all state is reset first.
 */
#include "actions/ShortcutRecorder.h"

#include "platform/EventPoster.h"

namespace tovaro {

namespace {

constexpr uint16_t escapeKey = 53;
// fn is part of a recorded combination only for keys up to F1; the arrow keys and the keys of
// the navigation block carry the fn flag on their own.
constexpr uint16_t lastKeyWithFn = 122;
// Escape pressed with any of these records as a combination; fn or no modifier cancels instead.
constexpr uint64_t escapeModifiersMask
    = eventFlags::shift | eventFlags::control | eventFlags::alternate | eventFlags::command;

struct RecordedModifier {
    uint64_t mask;
    ModifierName modifier;
};

// Modifier keys recognised in flags-changed events. Right shift and right control record as the
// left-hand keys (there are no right-hand cases for them); caps lock is not a modifier here.
std::optional<RecordedModifier> recordedModifier(uint16_t keyCode)
{
    // Codes 56 and 60 both record as shift, 59 and 62 as control; 54/55 and 58/61 give distinct
    // command and option names.
    switch (keyCode) {
    case 54:
        return RecordedModifier{eventFlags::command, ModifierName::rightCommand};
    case 55:
        return RecordedModifier{eventFlags::command, ModifierName::command};
    case 56:
        return RecordedModifier{eventFlags::shift, ModifierName::shift};
    case 58:
        return RecordedModifier{eventFlags::alternate, ModifierName::option};
    case 59:
        return RecordedModifier{eventFlags::control, ModifierName::control};
    case 60:
        return RecordedModifier{eventFlags::shift, ModifierName::shift};
    case 61:
        return RecordedModifier{eventFlags::alternate, ModifierName::rightOption};
    case 62:
        return RecordedModifier{eventFlags::control, ModifierName::control};
    case 63:
        return RecordedModifier{eventFlags::secondaryFn, ModifierName::fn};
    default:
        return std::nullopt;
    }
}

MappedAction modifierAction(ActionKind kind, ModifierName modifier)
{
    MappedAction action;
    action.kind = kind;
    action.modifier = std::string(rawValue(modifier));
    return action;
}

} // namespace

ShortcutRecorder::ShortcutRecorder(KeyEventMonitor& monitor, MainQueue& queue)
    : monitor_(monitor)
    , queue_(queue)
{
}

ShortcutRecorder::~ShortcutRecorder()
{
    // Cleared first so the stop below does not announce the target change to a listener during
    // destruction.
    onTargetIDChanged = nullptr;
    stop();
}

void ShortcutRecorder::setTargetID(std::optional<std::string> id)
{
    // Equal values return early, so onTargetIDChanged fires only on a real change.
    if (targetID_ == id) return;
    targetID_ = std::move(id);
    if (onTargetIDChanged) onTargetIDChanged(targetID_);
}

void ShortcutRecorder::toggle(const std::string& id, Capture onCapture)
{
    if (targetID_ == id) {
        stop();
        return;
    }
    // The previous target is announced as absent before the new one is set.
    stop();
    setTargetID(id);
    callback_ = std::move(onCapture);
    activeSoloMod_.reset();
    lastModifier_.reset();
    lastModifierTap_.reset();
    // Once the recorder is gone its monitor answers the empty verdict: every key goes through.
    static_assert(KeyEventVerdict{} == KeyEventVerdict::letThrough);
    localMonitor_ = monitor_.addLocalMonitor(KeyEventMonitor::keyDownMask | KeyEventMonitor::flagsChangedMask,
        life_.guard([this](const KeyEvent& event) { return handle(event); }));
}

void ShortcutRecorder::stop()
{
    if (localMonitor_) monitor_.removeMonitor(*localMonitor_);
    localMonitor_.reset();
    callback_ = nullptr;
    activeSoloMod_.reset();
    lastModifier_.reset();
    lastModifierTap_.reset();
    setTargetID(std::nullopt);
}

void ShortcutRecorder::capture(const MappedAction& action)
{
    // Copied because stop clears callback_; the callback then runs on an idle recorder and may
    // start a new recording.
    Capture callback = callback_;
    stop();
    if (callback) callback(action);
}

KeyEventVerdict ShortcutRecorder::handle(const KeyEvent& event)
{
    if (event.type == KeyEvent::Type::flagsChanged) return handleModifierChange(event);

    if (event.keyCode == escapeKey && (event.modifierFlags & escapeModifiersMask) == 0) {
        stop();
        return KeyEventVerdict::swallow;
    }
    std::vector<std::string> modifiers;
    auto add = [&](uint64_t mask, ModifierName m) {
        if (event.modifierFlags & mask) modifiers.emplace_back(rawValue(m));
    };
    add(eventFlags::control, ModifierName::control);
    add(eventFlags::alternate, ModifierName::option);
    add(eventFlags::shift, ModifierName::shift);
    add(eventFlags::command, ModifierName::command);
    // Keys with higher codes carry fn themselves, so it is recorded only up to lastKeyWithFn.
    if (event.keyCode <= lastKeyWithFn) add(eventFlags::secondaryFn, ModifierName::fn);

    MappedAction action;
    action.kind = ActionKind::keyCombo;
    action.keyCode = event.keyCode;
    action.modifiers = std::move(modifiers);
    capture(action);
    return KeyEventVerdict::swallow;
}

KeyEventVerdict ShortcutRecorder::handleModifierChange(const KeyEvent& event)
{
    auto recorded = recordedModifier(event.keyCode);
    // Caps lock and other keys pass through to the application.
    if (!recorded) return KeyEventVerdict::letThrough;
    ModifierName modifier = recorded->modifier;
    // The modifier's bit set means it went down; it becomes the candidate for a solo tap.
    if (event.modifierFlags & recorded->mask) {
        activeSoloMod_ = modifier;
        return KeyEventVerdict::swallow;
    }
    // A release counts only for the last modifier pressed: press shift, press command, release
    // shift is swallowed without recording.
    if (activeSoloMod_ != modifier) return KeyEventVerdict::swallow;
    activeSoloMod_.reset();
    double now = queue_.now();
    // Times are of releases: taps ending at 10.00 and 10.20 differ by 0.20 < 0.36, giving a
    // doubleModifier.
    if (lastModifier_ == modifier && lastModifierTap_ && now - *lastModifierTap_ < doubleTapWindow) {
        capture(modifierAction(ActionKind::doubleModifier, modifier));
        return KeyEventVerdict::swallow;
    }
    lastModifier_ = modifier;
    lastModifierTap_ = now;
    // The check compares the tap it was made for with the latest one, so it is never withdrawn.
    queue_
        .after(singleTapDelay,
            life_.guard([this, target = targetID_.value_or(""), modifier] { checkSingleTap(target, modifier); }))
        .detach();
    return KeyEventVerdict::swallow;
}

void ShortcutRecorder::checkSingleTap(const std::string& target, ModifierName modifier)
{
    // A stop, another target, a different modifier or a captured double tap in the meantime make
    // the check return.
    if (targetID_ != target || lastModifier_ != modifier || !lastModifierTap_) return;
    // Taps at 0 and 0.37 are not a double; the first check at 0.38 sees 0.01 and yields, and the
    // second check at 0.75 reports.
    if (queue_.now() - *lastModifierTap_ < doubleTapWindow) return;
    capture(modifierAction(ActionKind::modifierTap, modifier));
}

} // namespace tovaro
