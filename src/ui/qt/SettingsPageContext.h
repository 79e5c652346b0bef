#pragma once

#include "ui/kit/VeltaPalette.h"
#include "ui/qt/ActionEditingServices.h"
#include "ui/qt/ActionEditorLogic.h"
#include "ui/qt/SettingsWindowLogic.h"
#include "ui/qt/SettingsWindowServices.h"

#include <functional>
#include <string>

namespace tovaro {

class RemoteBarViewModel;
class ShortcutRecorder;

// What the settings window hands each of its parts: the shared view model, the palette of the
// current appearance, the window's own state, its recorder (absent without a key monitor), the
// services, and the window's operations the parts ask for.
struct SettingsPageContext {
    RemoteBarViewModel& viewModel;
    VeltaPalette palette;
    SettingsWindowState& state;
    ShortcutRecorder* recorder;
    const SettingsWindowServices& services;
    // Shows the custom action sheet for a binding's half.
    std::function<void(BindingEditTarget)> openCustomEditor;
    // The parts' own state changed (filters, queries): redraw what depends on it.
    std::function<void()> stateChanged;

    ActionEditingServices editingServices() const;
};

} // namespace tovaro
