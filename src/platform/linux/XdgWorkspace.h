#pragma once

#include "core/SerialQueue.h"
#include "platform/ApplicationCatalog.h"
#include "platform/Workspace.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sdbus {
class IConnection;
}

namespace tovaro {

class ProcessLauncher;
struct DesktopEntry;

// The workspace of a Linux desktop, after the freedesktop.org conventions:
// - Applications are desktop entries found by their desktop-file id (the `openApp` action's value,
//   with or without ".desktop"; "kde4-kate" is applications/kde4/kate.desktop) in the XDG data
//   folders, the user's first. A hidden entry hides the ones below it; an entry whose TryExec
//   program is missing is not installed. Opening one starts the program of its Exec key with the
//   field codes expanded, as an argument list (no shell). A path to an executable file starts
//   it; any other path is handed to the desktop's handler.
// - The applications offered to the user are those same entries, each id once, without the ones
//   marked NoDisplay.
// - URLs and files open with the desktop's handler (xdg-open).
// - "Reveal" asks the file manager over the session bus (org.freedesktop.FileManager1.ShowItems)
//   and opens the folder that holds the item when no file manager answers.
//
// Main queue only. The reveal runs on a worker of its own (the file manager may take a while to
// start), which only talks to the bus and the launcher; the destructor waits for it.
class XdgWorkspace final : public Workspace, public ApplicationCatalog {
public:
    struct Settings {
        std::filesystem::path home;
        // $XDG_DATA_HOME and $XDG_DATA_DIRS, in that order of precedence.
        std::vector<std::filesystem::path> dataFolders;
        // The folders of $PATH, where programs named without a folder are looked for.
        std::vector<std::filesystem::path> programFolders;
        std::string xdgOpen = "/usr/bin/xdg-open";
        // The session bus; empty: the one the environment names.
        std::string sessionBusAddress;
    };

    // The settings of this session: $HOME, the XDG data folders (with their defaults), $PATH.
    static Settings settingsFromEnvironment();

    XdgWorkspace(Settings settings, ProcessLauncher& launcher);
    ~XdgWorkspace() override;

    std::string homeDirectory() const override;
    bool fileExists(const std::string& path) const override;
    std::optional<std::string> applicationPath(const std::string& bundleIdentifier) const override;
    void openApplication(const std::string& path) override;
    void openURL(const std::string& url) override;
    void revealInFileViewer(const std::string& path) override;

    std::vector<InstalledApplication> installedApplications() const override;

    // The program a name stands for: itself when it has a folder, else the first executable
    // file of that name in the program folders.
    std::optional<std::string> findProgram(const std::string& name) const;
    // "file://" and the path with every byte but the unreserved ones and "/" percent-encoded.
    static std::string fileURL(const std::string& path);
    // Returns once every reveal asked for so far has finished.
    void waitForReveals();

private:
    // Every .desktop file below the applications folders with its desktop-file id, the user's
    // folder first, until `visit` returns true.
    void forEachDesktopFile(
        const std::function<bool(const std::string& id, const std::filesystem::path& file)>& visit) const;
    // The entry of a desktop file that describes an application installed here.
    std::optional<DesktopEntry> installedEntry(const std::filesystem::path& file) const;
    // Reveal queue: asks the desktop's file manager (FileManager1) to show the file; false when
    // none answers.
    bool showInFileManager(const std::string& path);

    Settings settings_;
    ProcessLauncher& launcher_;
    // Made on the reveal queue at the first reveal, and used only there.
    std::unique_ptr<sdbus::IConnection> sessionBus_;
    SerialQueue revealQueue_{"tovaro.workspace.reveal"};
};

} // namespace tovaro
