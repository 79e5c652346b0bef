#pragma once

#include "model/AppConfig.h"

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tovaro {

// Keeps the AppConfig in one JSON file, mappings.json. Loading and saving never fail: a
// missing file is created with the defaults, an unreadable one yields the defaults in memory,
// and one that does not decode (or holds no bindings) is replaced by the defaults after its
// bytes were kept beside it as "mappings.json.broken-<UTC time>".
//
// Threads: load() and save() may be called from any thread; one lock shared by every store in
// the process makes each of them atomic with respect to all others.
class ConfigStore {
public:
    // Where the file lives by default, and where earlier versions kept it.
    struct Location {
        std::filesystem::path file;
        std::filesystem::path legacyFile;
        bool operator==(const Location&) const = default;
    };

    // Without a file, the standard location is used and prepared: its folder is created and a
    // file of an earlier version is copied there once.
    explicit ConfigStore(std::optional<std::filesystem::path> fileURL = std::nullopt);

    const std::filesystem::path& fileURL() const { return fileURL_; }

    AppConfig load();
    void save(const AppConfig& config);

    // Raised after load() kept a copy of a file it could not decode, with the copy's path;
    // called on the loading thread, outside the lock.
    std::function<void(const std::filesystem::path& copy)> onBrokenFileKept;
    // Raised after every save() with the configuration saved, on the saving thread, outside the
    // lock (the simulator's transcript records saves through it).
    std::function<void(const AppConfig& config)> onSaved;
    // The time stamp in the names of kept copies; the current UTC time unless replaced.
    std::function<std::string()> fileTimestamp;

    // ~/Library/Application Support/Tovaro/mappings.json; formerly .../TovaroBar/mappings.json.
    static Location macOSLocation(const std::filesystem::path& home);
    // $XDG_CONFIG_HOME/Tovaro/mappings.json, ~/.config when XDG_CONFIG_HOME is unset, empty or
    // not absolute; formerly .../TovaroBar/mappings.json in the same folder.
    static Location xdgLocation(const std::filesystem::path& home, std::optional<std::string_view> xdgConfigHome);
    // The rule of the platform built for, applied to the home folder and the environment.
    static Location standardLocation();
    // Creates the file's folder and copies the legacy file when only it exists. Failures are
    // ignored.
    static void prepare(const Location& location);

    // Writes `bytes` as a new file beside `file`, named "<name>.broken-<timestamp>" with "-1",
    // "-2", ... added when that name is taken; never replaces an existing file. Returns the
    // copy's path, or nullopt when no copy could be written.
    static std::optional<std::filesystem::path> keepBrokenCopy(
        const std::filesystem::path& file, std::string_view bytes, std::string_view timestamp);

private:
    static std::mutex& lock();
    // Caller holds the lock. Errors are ignored; a failed write leaves the previous file.
    void write(const AppConfig& config);

    std::filesystem::path fileURL_;
};

} // namespace tovaro
