/*
 * Presents one half of a button binding as a dropdown field. The PickerFieldLabel shows the
 * current choice and the menu lists picker entries; pickerLabel and pickerEntries compute both
 * from binding_, isLongPress_ and flavour_. The setters store new values and refresh the label at
 * once. The menu's rows are produced by the callback handed to setEntries. Picking a row only
 * invokes onStartRecord, onOpenCustom or onSelectPreset; the binding stays unchanged until the
 * owner calls setBinding.
 */
#include "ui/qt/VeltaActionPickerMenu.h"

#include "ui/qt/ActionEditorLogic.h"
#include "ui/qt/PickerFieldLabel.h"
#include "ui/qt/PopoverText.h"

namespace tovaro {

namespace {

// Select-styled options with the class's width and height bounds, built in a helper because the
// base constructor needs them in its initializer.
VeltaPopupMenu::Options menuOptions()
{
    VeltaPopupMenu::Options options;
    options.style = VeltaDropdownStyle::select;
    options.minWidth = VeltaActionPickerMenu::menuMinWidth;
    options.maxHeight = VeltaActionPickerMenu::menuMaxHeight;
    return options;
}

} // namespace

VeltaActionPickerMenu::VeltaActionPickerMenu(const VeltaPalette& palette, DesktopFlavour flavour, QWidget* parent)
    : VeltaPopupMenu(palette, new PickerFieldLabel(palette), nullptr, menuOptions(), parent)
    , field_(static_cast<PickerFieldLabel*>(label()))
    , flavour_(flavour)
{
    // The rows come from a callback rather than a fixed list, so they reflect binding_ as it is
    // when the base asks for them.
    setEntries([this] { return entries(); });
    // Keeps the field's open look in step with the menu's open state.
    onOpenChanged = [this](bool open) { field_->setOpen(open); };
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Gives the field its text for the default-constructed binding before any setBinding call.
    syncLabel();
}

void VeltaActionPickerMenu::setBinding(const ButtonBinding& binding, bool isLongPress)
{
    binding_ = binding;
    isLongPress_ = isLongPress;
    syncLabel();
}

void VeltaActionPickerMenu::setRecording(bool isRecording)
{
    isRecording_ = isRecording;
    syncLabel();
}

void VeltaActionPickerMenu::syncLabel()
{
    // pickerLabel decides the text and the style; the lines below only map its style onto the
    // widget's style.
    PickerLabel label = pickerLabel(binding_, isLongPress_, isRecording_, flavour_);
    // Any style other than recording or empty shows as an action.
    PickerFieldLabel::Style style = PickerFieldLabel::Style::action;
    if (label.style == PickerLabel::Style::recording) style = PickerFieldLabel::Style::recording;
    if (label.style == PickerLabel::Style::empty) style = PickerFieldLabel::Style::empty;
    field_->setChoice(qtText(label.text), style);
}

std::vector<VeltaMenuEntry> VeltaActionPickerMenu::entries()
{
    std::vector<VeltaMenuEntry> out;
    for (const PickerEntry& entry : pickerEntries(binding_, isLongPress_, flavour_)) {
        switch (entry.effect) {
        case PickerEntry::Effect::separator:
            // Separators carry the entry id as well, so every row has one.
            out.push_back(VeltaMenuEntry::separator(qtText(entry.id)));
            break;
        case PickerEntry::Effect::record:
            // Record and custom rows capture only this; what happens next is up to the owner's
            // callback.
            out.push_back(VeltaMenuEntry::item(qtText(entry.id), qtText(entry.title), entry.symbol, [this] {
                if (onStartRecord) onStartRecord();
            }));
            break;
        case PickerEntry::Effect::custom:
            out.push_back(VeltaMenuEntry::item(qtText(entry.id), qtText(entry.title), entry.symbol, [this] {
                if (onOpenCustom) onOpenCustom();
            }));
            break;
        case PickerEntry::Effect::preset: {
            // Copied into the lambda, so the callback still carries the chosen action after the
            // entries vector is gone.
            MappedAction action = entry.action;
            out.push_back(VeltaMenuEntry::item(
                qtText(entry.id), qtText(entry.title), "",
                [this, action] {
                    if (onSelectPreset) onSelectPreset(action);
                },
                entry.checked));
            break;
        }
        }
    }
    return out;
}

} // namespace tovaro
