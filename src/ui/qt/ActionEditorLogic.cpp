/*
 * Holds the view-independent rules of binding editing: reading and writing the press or long-press
 * half of a binding, building the picker's entries and label, and the custom editor's round trip.
 * editedAction is the single reader used by the picker functions, and withAction is its
 * counterpart that writes a chosen action back. CustomActionState::from spreads an action over
 * per-kind fields with defaults, the editor changes them, and build collects only the fields of
 * the chosen kind into a new action.
 */
#include "ui/qt/ActionEditorLogic.h"

#include "model/RemoteButtonCatalog.h"
#include "ui/SignalLogEntry.h"
#include "ui/qt/ActionEditorTexts.h"

namespace tovaro {

namespace texts = actionEditorTexts;

// The id comes from SignalLogEntry::makeId, so two targets on the same binding and half still
// compare unequal.
BindingEditTarget::BindingEditTarget(ButtonBinding binding, bool isLongPress)
    : id(SignalLogEntry::makeId())
    , binding(std::move(binding))
    , isLongPress(isLongPress)
{
}

MappedAction editedAction(const ButtonBinding& binding, bool isLongPress)
{
    if (!isLongPress) return binding.press;
    return binding.longPress.value_or(MappedAction::none());
}

ButtonBinding withAction(ButtonBinding binding, bool isLongPress, const MappedAction& action)
{
    // The press is always stored, even an empty one; only the long press can be absent.
    if (!isLongPress)
        binding.press = action;
    else if (action.kind == ActionKind::none)
        binding.longPress.reset();
    else
        binding.longPress = action;
    return binding;
}

std::string editorTitle(const ButtonBinding& binding, bool isLongPress)
{
    return binding.label + std::string(texts::titleSeparator)
        + std::string(isLongPress ? texts::longPressHalf : texts::pressHalf);
}

std::string presetTitle(const ActionPreset& preset, DesktopFlavour flavour)
{
    // The catalog titles a desktop action with its macOS label; another desktop names its own.
    if (preset.action.kind == ActionKind::system && flavour != DesktopFlavour::macOS && preset.action.systemCase())
        return preset.action.summary(flavour);
    return preset.title;
}

std::vector<PickerEntry> pickerEntries(const ButtonBinding& binding, bool isLongPress, DesktopFlavour flavour)
{
    using Effect = PickerEntry::Effect;
    std::vector<PickerEntry> entries;
    entries.push_back({std::string(texts::recordEntryID), std::string(texts::recordEntry),
        std::string(texts::recordSymbol), Effect::record, false, {}});
    entries.push_back({std::string(texts::customEntryID), std::string(texts::customEntry),
        std::string(texts::customSymbol), Effect::custom, false, {}});
    entries.push_back({std::string(texts::presetSeparatorID), "", "", Effect::separator, false, {}});
    // An entry is checked by equality with the current action, so a custom action that matches no
    // preset checks none.
    MappedAction current = editedAction(binding, isLongPress);
    for (const ActionPreset& preset : RemoteButtonCatalog::presets())
        entries.push_back(
            {preset.id, presetTitle(preset, flavour), "", Effect::preset, preset.action == current, preset.action});
    return entries;
}

PickerLabel pickerLabel(const ButtonBinding& binding, bool isLongPress, bool isRecording, DesktopFlavour flavour)
{
    // While recording, the label ignores the binding entirely.
    if (isRecording) return {std::string(texts::recordingLabel), PickerLabel::Style::recording};
    MappedAction action = editedAction(binding, isLongPress);
    return {action.summary(flavour),
        action.kind == ActionKind::none ? PickerLabel::Style::empty : PickerLabel::Style::action};
}

const std::vector<ActionKind>& customEditorKinds()
{
    static const std::vector<ActionKind> kinds{ActionKind::none, ActionKind::text, ActionKind::shell,
        ActionKind::openApp, ActionKind::modifierTap, ActionKind::modifierHold, ActionKind::doubleModifier,
        ActionKind::media, ActionKind::system, ActionKind::toggleMouseMode};
    return kinds;
}

CustomActionForm customActionForm(ActionKind kind)
{
    switch (kind) {
    case ActionKind::modifierTap:
    case ActionKind::modifierHold:
    case ActionKind::doubleModifier:
        return CustomActionForm::modifier;
    case ActionKind::media:
        return CustomActionForm::media;
    case ActionKind::system:
        return CustomActionForm::system;
    case ActionKind::text:
        return CustomActionForm::text;
    case ActionKind::shell:
        return CustomActionForm::shell;
    case ActionKind::openApp:
        return CustomActionForm::application;
    default:
        return CustomActionForm::nothing;
    }
}

CustomActionState CustomActionState::from(const MappedAction& initial)
{
    // Every field is filled, those of other kinds with defaults, so switching kinds in the editor
    // starts from those. Example: a shell action with payload "ls" gives kind shell and payload
    // "ls", with fn, playPause and appSwitch in the other fields.
    CustomActionState state;
    // A recorded combination has nothing to type: the editor starts on text.
    state.kind = initial.kind == ActionKind::keyCombo ? ActionKind::text : initial.kind;
    state.modifier = initial.modifierCase().value_or(ModifierName::fn);
    state.media = initial.mediaCase().value_or(MediaAction::playPause);
    state.sysAction = initial.systemCase().value_or(SystemAction::appSwitch);
    state.payload = initial.payload.value_or("");
    state.repeatable = initial.repeatable;
    return state;
}

MappedAction CustomActionState::build() const
{
    // Only the current kind's fields are copied; repeatable survives only for media, and the
    // payload is kept even when empty.
    MappedAction action;
    action.kind = kind;
    switch (kind) {
    case ActionKind::modifierTap:
    case ActionKind::modifierHold:
    case ActionKind::doubleModifier:
        action.modifier = std::string(rawValue(modifier));
        return action;
    case ActionKind::media:
        action.mediaKey = std::string(rawValue(media));
        action.repeatable = repeatable;
        return action;
    case ActionKind::system:
        action.systemAction = std::string(rawValue(sysAction));
        return action;
    case ActionKind::toggleMouseMode:
        return action;
    case ActionKind::text:
    case ActionKind::shell:
    case ActionKind::openApp:
        action.payload = payload;
        return action;
    default:
        // The empty action, and a kept modifier chord, which the editor cannot build.
        return MappedAction::none();
    }
}

} // namespace tovaro
