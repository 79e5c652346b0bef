#pragma once

#include "model/ButtonBinding.h"
#include "model/DesktopFlavour.h"
#include "ui/kit/VeltaPopupMenu.h"

#include <functional>

namespace tovaro {

class PickerFieldLabel;

// The field that shows what one half of a binding does (the press, or the long press) and opens
// the menu to change it: record a shortcut, open the custom action editor, or take one of the
// catalog's ready-made actions (the current one checked). It changes nothing itself: the owner
// hears the choice and writes the binding.
class VeltaActionPickerMenu : public VeltaPopupMenu {
public:
    VeltaActionPickerMenu(const VeltaPalette& palette, DesktopFlavour flavour, QWidget* parent = nullptr);

    std::function<void()> onStartRecord;
    std::function<void()> onOpenCustom;
    std::function<void(const MappedAction&)> onSelectPreset;

    void setBinding(const ButtonBinding& binding, bool isLongPress);
    void setRecording(bool isRecording);
    const ButtonBinding& binding() const { return binding_; }
    bool isLongPress() const { return isLongPress_; }
    bool isRecording() const { return isRecording_; }
    PickerFieldLabel* field() const { return field_; }

    static constexpr double menuMinWidth = 236;
    static constexpr double menuMaxHeight = 330;

private:
    std::vector<VeltaMenuEntry> entries();
    void syncLabel();

    PickerFieldLabel* field_;
    DesktopFlavour flavour_;
    ButtonBinding binding_;
    bool isLongPress_ = false;
    bool isRecording_ = false;
};

} // namespace tovaro
