#pragma once

#include "model/AppConfig.h"

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovaro {

// Keeps the AppConfig in one JSON file, mappings.json. Loading and saving never fail: a
// missing file is created with the defaults, an unreadable one yields the defaults in memory,
// and one that is no JSON object is replaced by the defaults after its bytes were kept beside it
// as "mappings.json.broken-<UTC time>". A file with wrong parts loses only those parts (see
// SalvagedConfig); it stays as it is until the first save, which keeps its bytes aside the same
// way before it writes. Every problem is reported.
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

    // What the last load() found wrong with the file; empty when nothing was.
    struct LoadReport {
        std::filesystem::path file;
        // The file was no JSON object: the defaults are used.
        bool replaced = false;
        std::vector<std::string> problems;
        bool operator==(const LoadReport&) const = default;
    };

    AppConfig load();
    void save(const AppConfig& config);

    // Raised after a copy of a file with problems was kept, with the copy's path: by load() for a
    // file it replaced, by the first save() after a load that dropped parts. Called on the
    // loading or saving thread, outside the lock.
    std::function<void(const std::filesystem::path& copy)> onBrokenFileKept;
    // Raised after a load() that found problems; on the loading thread, outside the lock.
    std::function<void(const LoadReport& report)> onLoadProblems;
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

    // Writes `config` beside the file as "mappings.json.previous", replacing an earlier one: what
    // was there before a reset, an import or a whole-remote profile. Returns its path, or nullopt
    // when it could not be written.
    std::optional<std::filesystem::path> keepPrevious(const AppConfig& config);

    // Writes `bytes` as a new file beside `file`, named "<name>.broken-<timestamp>" with "-1",
    // "-2", ... added when that name is taken; never replaces an existing file. Returns the
    // copy's path, or nullopt when no copy could be written.
    static std::optional<std::filesystem::path> keepBrokenCopy(
        const std::filesystem::path& file, std::string_view bytes, std::string_view timestamp);

private:
    static std::mutex& lock();
    // Caller holds the lock. Errors are ignored; a failed write leaves the previous file. Keeps the
    // bytes of a file that lost parts aside first, and writes nothing when they cannot be kept.
    // Returns the copy it kept.
    std::optional<std::filesystem::path> write(const AppConfig& config);
    std::string timestamp() const;

    std::filesystem::path fileURL_;
    // The bytes of the file as it was when the last load dropped parts of it, until they are kept.
    std::optional<std::string> unkeptOriginal_;
};

} // namespace tovaro
