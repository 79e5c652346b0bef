#pragma once

#include "platform/LoginItem.h"

#include <filesystem>
#include <optional>
#include <string>

namespace tovaro {

// Launch at login on Linux desktops: an XDG autostart entry "Tovaro.desktop" in
// $XDG_CONFIG_HOME/autostart (default ~/.config/autostart). The entry exists exactly while the
// item is enabled.
class XdgAutostartLoginItem final : public LoginItem {
public:
    XdgAutostartLoginItem(std::filesystem::path autostartFolder, std::filesystem::path executable);

    // The folder from the environment: $XDG_CONFIG_HOME when it is an absolute path, else
    // ~/.config; then "autostart".
    static std::filesystem::path defaultAutostartFolder();
    // The running program's own path (/proc/self/exe), empty when it cannot be read.
    static std::filesystem::path currentExecutable();

    // The desktop entry's Exec value for an executable: the path as one quoted argument, with the
    // escapes of the desktop-entry format (quoting first, then the string-value escapes).
    static std::string execValue(const std::string& executablePath);
    // The whole entry file. With the text of the application's installed entry it is that entry
    // (its names, comments and icon in every language) started by this executable; without one, a
    // minimal entry.
    static std::string desktopEntry(
        const std::string& executablePath, const std::optional<std::string>& installedEntry = std::nullopt);
    // Where an installation puts the application's entry for this executable: the prefix's
    // share/applications/tovaro.desktop (bin/tovaro's prefix is the folder above bin).
    static std::filesystem::path installedEntryFile(const std::filesystem::path& executable);

    std::filesystem::path entryFile() const { return folder_ / "Tovaro.desktop"; }

    Status status() const override;
    Result registerApp() override;
    Result unregisterApp() override;

private:
    std::filesystem::path folder_;
    std::filesystem::path executable_;
};

} // namespace tovaro
