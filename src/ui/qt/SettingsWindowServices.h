#pragma once

#include "model/DesktopFlavour.h"

class QClipboard;

namespace tovaro {

class FilePanels;
class KeyEventMonitor;
class MainQueue;
class Workspace;

// What the settings window needs besides the view model: the application's key events and main
// queue (recording shortcuts, the report's "copied" mark), the file panels (picture export, the
// application chooser), the workspace (opening the keymap picture), the clipboard (the report)
// and the desktop whose names the actions show. Each may be absent; what needs it then does
// nothing. All must outlive the window.
struct SettingsWindowServices {
    KeyEventMonitor* keyEvents = nullptr;
    MainQueue* queue = nullptr;
    FilePanels* filePanels = nullptr;
    Workspace* workspace = nullptr;
    // The application's clipboard when absent.
    QClipboard* clipboard = nullptr;
    DesktopFlavour flavour = DesktopFlavour::macOS;
};

} // namespace tovaro
