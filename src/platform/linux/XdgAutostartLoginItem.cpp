#include "platform/linux/XdgAutostartLoginItem.h"

#include "core/Files.h"

#include <cstdlib>
#include <sstream>
#include <system_error>

namespace tovaro {

XdgAutostartLoginItem::XdgAutostartLoginItem(std::filesystem::path autostartFolder, std::filesystem::path executable)
    : folder_(std::move(autostartFolder))
    , executable_(std::move(executable))
{
}

std::filesystem::path XdgAutostartLoginItem::defaultAutostartFolder()
{
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // The base-directory rules say a relative value is invalid and must be ignored.
    if (configHome && *configHome && std::filesystem::path(configHome).is_absolute())
        return std::filesystem::path(configHome) / "autostart";
    return files::homeDirectory() / ".config" / "autostart";
}

std::filesystem::path XdgAutostartLoginItem::currentExecutable()
{
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

std::string XdgAutostartLoginItem::execValue(const std::string& executablePath)
{
    // Quoting rule of the Exec key: inside double quotes, " ` $ and \ take a backslash; a literal
    // percent sign is always doubled so it is not read as a field code.
    std::string quoted = "\"";
    for (char c : executablePath) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    // Then the escapes of every string value, which readers undo before the quoting rule.
    std::string value;
    for (char c : quoted) {
        switch (c) {
        case '\\':
            value += "\\\\";
            break;
        case '\n':
            value += "\\n";
            break;
        case '\t':
            value += "\\t";
            break;
        case '\r':
            value += "\\r";
            break;
        default:
            value += c;
        }
    }
    return value;
}

std::filesystem::path XdgAutostartLoginItem::installedEntryFile(const std::filesystem::path& executable)
{
    return executable.parent_path().parent_path() / "share" / "applications" / "tovaro.desktop";
}

std::string XdgAutostartLoginItem::desktopEntry(
    const std::string& executablePath, const std::optional<std::string>& installedEntry)
{
    if (installedEntry) {
        // The installed entry's lines, in its [Desktop Entry] group, with its program replaced by
        // this one: PATH at login need not name the prefix (~/.local/bin often is not there yet).
        std::string entry;
        std::string blanks; // held back, so the group's own last line comes before them
        bool inMainGroup = false;
        const std::string autostart = "X-GNOME-Autostart-enabled=true\n";
        std::istringstream lines(*installedEntry);
        for (std::string line; std::getline(lines, line);) {
            if (line.empty()) {
                blanks += "\n";
                continue;
            }
            if (line.front() == '[') {
                if (inMainGroup) entry += autostart;
                inMainGroup = line == "[Desktop Entry]";
            }
            entry += blanks;
            blanks.clear();
            if (inMainGroup && line.rfind("Exec=", 0) == 0) {
                entry += "Exec=" + execValue(executablePath) + "\n";
                continue;
            }
            if (inMainGroup && (line.rfind("TryExec=", 0) == 0 || line.rfind("X-GNOME-Autostart-enabled=", 0) == 0))
                continue;
            entry += line + "\n";
        }
        if (inMainGroup) entry += autostart;
        entry += blanks;
        return entry;
    }
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tovaro\n"
           "Exec="
        + execValue(executablePath)
        + "\n"
          "Terminal=false\n"
          "X-GNOME-Autostart-enabled=true\n";
}

LoginItem::Status XdgAutostartLoginItem::status() const
{
    std::error_code error;
    return std::filesystem::is_regular_file(entryFile(), error) ? Status::enabled : Status::notRegistered;
}

LoginItem::Result XdgAutostartLoginItem::registerApp()
{
    if (executable_.empty()) return Result::failure("The path of the running program is unknown.");
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error) return Result::failure(error.message());
    const std::optional<std::string> installed = files::read(installedEntryFile(executable_));
    if (!files::writeAtomically(entryFile(), desktopEntry(executable_.string(), installed), &error))
        return Result::failure(error.message());
    return Result::success();
}

LoginItem::Result XdgAutostartLoginItem::unregisterApp()
{
    std::error_code error;
    std::filesystem::remove(entryFile(), error);
    // A missing entry is already the wanted state.
    if (error && error != std::errc::no_such_file_or_directory) return Result::failure(error.message());
    return Result::success();
}

} // namespace tovaro
