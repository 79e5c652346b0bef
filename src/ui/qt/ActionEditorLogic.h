#pragma once

#include "model/ActionPreset.h"
#include "model/ButtonBinding.h"
#include "model/DesktopFlavour.h"
#include "model/MappedAction.h"

#include <optional>
#include <string>
#include <vector>

namespace tovaro {

// The binding and the half of it (press or long press) a custom action editor works on. Each
// target is made with a fresh id, so that each opening of the editor is a new one.
struct BindingEditTarget {
    std::string id;
    ButtonBinding binding;
    bool isLongPress = false;

    BindingEditTarget(ButtonBinding binding, bool isLongPress);
    bool operator==(const BindingEditTarget&) const = default;
};

// The action a picker or an editor row shows: the press, or the long press (the empty action when
// there is none).
MappedAction editedAction(const ButtonBinding& binding, bool isLongPress);
// The binding with `action` in the half edited; a long press that does nothing is removed.
ButtonBinding withAction(ButtonBinding binding, bool isLongPress, const MappedAction& action);
// The binding's label, " · " and "单击" or "长按".
std::string editorTitle(const ButtonBinding& binding, bool isLongPress);

// --- The picker ------------------------------------------------------------------------------
struct PickerEntry {
    enum class Effect { record, custom, separator, preset };
    std::string id;
    std::string title;
    std::string symbol;
    Effect effect = Effect::preset;
    bool checked = false;
    MappedAction action; // of a preset
};
// Record, custom, a separator, then every preset of the catalog in order, the one equal to the
// current action checked. Desktop actions are titled with their label on the desktop given (the
// catalog's titles are the macOS ones).
std::vector<PickerEntry> pickerEntries(const ButtonBinding& binding, bool isLongPress, DesktopFlavour flavour);
std::string presetTitle(const ActionPreset& preset, DesktopFlavour flavour);

struct PickerLabel {
    enum class Style { recording, empty, action };
    std::string text;
    Style style;
};
PickerLabel pickerLabel(const ButtonBinding& binding, bool isLongPress, bool isRecording, DesktopFlavour flavour);

// --- The custom action editor ----------------------------------------------------------------
// The kinds offered, in order; key combinations and modifier chords come only from recording
// and the catalog.
const std::vector<ActionKind>& customEditorKinds();

// Which form follows the kind picker.
enum class CustomActionForm { nothing, modifier, media, system, text, shell, application };
CustomActionForm customActionForm(ActionKind kind);

// The editor's state, made once from the action it opens on.
struct CustomActionState {
    ActionKind kind = ActionKind::text;
    ModifierName modifier = ModifierName::fn;
    MediaAction media = MediaAction::playPause;
    SystemAction sysAction = SystemAction::appSwitch;
    std::string payload;
    bool repeatable = false;

    static CustomActionState from(const MappedAction& initial);
    // What "保存" stores: the fields of the kind, nothing else (never a key code).
    MappedAction build() const;
    bool operator==(const CustomActionState&) const = default;
};

} // namespace tovaro
