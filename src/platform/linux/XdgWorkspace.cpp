#include "platform/linux/XdgWorkspace.h"

#include "core/Files.h"
#include "core/Text.h"
#include "platform/ProcessLauncher.h"
#include "platform/linux/BluezBus.h"
#include "platform/linux/DesktopEntry.h"

#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <unistd.h>

namespace tovaro {

namespace {

constexpr auto fileManagerTimeout = std::chrono::seconds(10);
constexpr std::string_view desktopSuffix = ".desktop";

bool isExecutableFile(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

std::vector<std::filesystem::path> splitFolders(const char* value)
{
    std::vector<std::filesystem::path> out;
    std::string_view rest = value ? value : "";
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string_view item = rest.substr(0, colon);
        // Relative entries are invalid in these variables and are skipped.
        if (!item.empty() && item.front() == '/') out.emplace_back(item);
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return out;
}

// The desktop-file id of an entry at `relative` below an applications folder.
std::string desktopFileID(const std::filesystem::path& relative)
{
    std::string id = relative.generic_string();
    for (char& c : id)
        if (c == '/') c = '-';
    return id;
}

} // namespace

XdgWorkspace::Settings XdgWorkspace::settingsFromEnvironment()
{
    Settings settings;
    settings.home = files::homeDirectory();
    const auto dataHome = splitFolders(std::getenv("XDG_DATA_HOME"));
    settings.dataFolders.push_back(dataHome.empty() ? settings.home / ".local/share" : dataHome.front());
    auto dataDirs = splitFolders(std::getenv("XDG_DATA_DIRS"));
    if (dataDirs.empty()) dataDirs = {"/usr/local/share", "/usr/share"};
    settings.dataFolders.insert(settings.dataFolders.end(), dataDirs.begin(), dataDirs.end());
    settings.programFolders = splitFolders(std::getenv("PATH"));
    return settings;
}

XdgWorkspace::XdgWorkspace(Settings settings, ProcessLauncher& launcher)
    : settings_(std::move(settings))
    , launcher_(launcher)
{
}

XdgWorkspace::~XdgWorkspace()
{
    waitForReveals();
}

std::string XdgWorkspace::homeDirectory() const
{
    return settings_.home.string();
}

bool XdgWorkspace::fileExists(const std::string& path) const
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

std::optional<std::string> XdgWorkspace::findProgram(const std::string& name) const
{
    if (name.find('/') != std::string::npos) {
        if (name.front() == '/' && isExecutableFile(name)) return name;
        return std::nullopt;
    }
    for (const auto& folder : settings_.programFolders)
        if (isExecutableFile(folder / name)) return (folder / name).string();
    return std::nullopt;
}

void XdgWorkspace::forEachDesktopFile(
    const std::function<bool(const std::string& id, const std::filesystem::path& file)>& visit) const
{
    for (const auto& dataFolder : settings_.dataFolders) {
        const auto applications = dataFolder / "applications";
        std::error_code error;
        std::filesystem::recursive_directory_iterator it(applications, error), end;
        for (; !error && it != end; it.increment(error)) {
            if (!it->path().string().ends_with(desktopSuffix)) continue;
            if (visit(desktopFileID(it->path().lexically_relative(applications)), it->path())) return;
        }
    }
}

std::optional<DesktopEntry> XdgWorkspace::installedEntry(const std::filesystem::path& file) const
{
    auto entry = DesktopEntry::parse(files::read(file).value_or(""));
    if (!entry || entry->hidden || entry->type != "Application") return std::nullopt;
    if (!entry->tryExec.empty() && !findProgram(entry->tryExec)) return std::nullopt;
    return entry;
}

std::optional<std::string> XdgWorkspace::applicationPath(const std::string& bundleIdentifier) const
{
    std::string id = text::trimmed(bundleIdentifier);
    if (id.empty()) return std::nullopt;
    if (!id.ends_with(desktopSuffix)) id += desktopSuffix;
    std::optional<std::string> found;
    forEachDesktopFile([&](const std::string& candidate, const std::filesystem::path& file) {
        if (candidate != id) return false;
        // The first folder that has the id decides, whatever its entry says.
        if (installedEntry(file)) found = file.string();
        return true;
    });
    return found;
}

std::vector<InstalledApplication> XdgWorkspace::installedApplications() const
{
    std::vector<InstalledApplication> out;
    std::set<std::string> seen;
    forEachDesktopFile([&](const std::string& id, const std::filesystem::path& file) {
        // As in the look-up, the first folder with an id decides for it.
        if (!seen.insert(id).second) return false;
        auto entry = installedEntry(file);
        if (entry && !entry->noDisplay)
            out.push_back({id, entry->name.empty() ? id : entry->name, entry->icon, file.string()});
        return false;
    });
    std::sort(out.begin(), out.end(), [](const InstalledApplication& a, const InstalledApplication& b) {
        auto key = [](const InstalledApplication& app) { return std::make_pair(text::caseFolded(app.name), app.id); };
        return key(a) < key(b);
    });
    return out;
}

void XdgWorkspace::openApplication(const std::string& path)
{
    if (path.ends_with(desktopSuffix)) {
        const auto entry = DesktopEntry::parse(files::read(path).value_or(""));
        const auto arguments = entry ? entry->execArguments(path) : std::nullopt;
        if (!arguments) return;
        const auto program = findProgram(arguments->front());
        if (!program) return;
        launcher_.run(*program, std::vector<std::string>(arguments->begin() + 1, arguments->end()));
        return;
    }
    if (isExecutableFile(path)) {
        launcher_.run(path, {});
        return;
    }
    openURL(path);
}

void XdgWorkspace::openURL(const std::string& url)
{
    launcher_.run(settings_.xdgOpen, {url});
}

std::string XdgWorkspace::fileURL(const std::string& path)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out = "file://";
    for (unsigned char c : path) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
            || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

void XdgWorkspace::revealInFileViewer(const std::string& path)
{
    revealQueue_.async([this, path] {
        if (showInFileManager(path)) return;
        const auto folder = std::filesystem::path(path).parent_path();
        launcher_.run(settings_.xdgOpen, {folder.empty() ? path : folder.string()});
    });
}

bool XdgWorkspace::showInFileManager(const std::string& path)
{
    const std::string& address = settings_.sessionBusAddress;
    if (!sessionBus_ && !address.empty() && BluezBus::unreachable(address)) return false;
    try {
        if (!sessionBus_)
            sessionBus_ = address.empty() ? sdbus::createSessionBusConnection()
                                          : sdbus::createSessionBusConnectionWithAddress(address);
        auto fileManager
            = sdbus::createProxy(*sessionBus_, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1");
        fileManager->callMethod("ShowItems")
            .onInterface("org.freedesktop.FileManager1")
            .withTimeout(fileManagerTimeout)
            .withArguments(std::vector<std::string>{fileURL(path)}, std::string());
        return true;
    } catch (const sdbus::Error&) {
        // No session bus, or no file manager on it: the caller opens the folder instead. Reveals
        // are rare, so the next one simply connects anew rather than trusting this connection.
        sessionBus_.reset();
        return false;
    }
}

void XdgWorkspace::waitForReveals()
{
    revealQueue_.sync([] {});
}

} // namespace tovaro
