#pragma once

#include "model/DesktopFlavour.h"

#include <functional>
#include <optional>
#include <string>

namespace tovaro {

class KeyEventMonitor;
class MainQueue;

// What the views that edit bindings need besides the view model: the application's key events and
// main queue for recording shortcuts, a way to pick an installed application, and the desktop whose
// names the actions show. Without a key monitor nothing can be recorded.
struct ActionEditingServices {
    KeyEventMonitor* keyEvents = nullptr;
    MainQueue* queue = nullptr;
    // nullopt when the user cancels.
    std::function<std::optional<std::string>()> chooseApplication;
    DesktopFlavour flavour = DesktopFlavour::macOS;
};

} // namespace tovaro
