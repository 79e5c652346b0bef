#include "model/ConfigStore.h"

#include "core/Files.h"
#include "model/ConfigSalvage.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace tovaro {

namespace {

constexpr const char* fileName = "mappings.json";
constexpr const char* folderName = "Tovaro";
constexpr const char* legacyFolderName = "TovaroBar";
constexpr const char* brokenInfix = ".broken-";
constexpr int maxBrokenCopySuffix = 1000;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Creates `path` only if nothing is there ("x" mode), so an existing file is never replaced.
// Sets `exists` when the name was taken.
bool writeNewFile(const std::filesystem::path& path, std::string_view bytes, bool& exists)
{
    exists = false;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wbx"));
    if (!file) {
        exists = errno == EEXIST;
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    ok = std::fflush(file.get()) == 0 && ok;
    ok = std::fclose(file.release()) == 0 && ok;
    if (!ok) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    return ok;
}

} // namespace

std::mutex& ConfigStore::lock()
{
    static std::mutex shared;
    return shared;
}

ConfigStore::Location ConfigStore::macOSLocation(const std::filesystem::path& home)
{
    // Taken from the home folder, not from the system's folder lookup.
    std::filesystem::path base = home / "Library" / "Application Support";
    return {base / folderName / fileName, base / legacyFolderName / fileName};
}

ConfigStore::Location ConfigStore::xdgLocation(
    const std::filesystem::path& home, std::optional<std::string_view> xdgConfigHome)
{
    // The XDG base directory rules ignore a relative path as invalid.
    std::filesystem::path base;
    if (xdgConfigHome && !xdgConfigHome->empty() && std::filesystem::path(*xdgConfigHome).is_absolute())
        base = std::filesystem::path(*xdgConfigHome);
    else
        base = home / ".config";
    return {base / folderName / fileName, base / legacyFolderName / fileName};
}

ConfigStore::Location ConfigStore::standardLocation()
{
#ifdef __APPLE__
    return macOSLocation(files::homeDirectory());
#else
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    return xdgLocation(files::homeDirectory(), xdg ? std::optional<std::string_view>(xdg) : std::nullopt);
#endif
}

void ConfigStore::prepare(const Location& location)
{
    files::createDirectories(location.file.parent_path());
    std::error_code ec;
    if (std::filesystem::exists(location.file, ec) || ec) return;
    if (!std::filesystem::exists(location.legacyFile, ec)) return;
    // The old file stays where it is.
    if (auto data = files::read(location.legacyFile)) files::writeAtomically(location.file, *data);
}

ConfigStore::ConfigStore(std::optional<std::filesystem::path> fileURL)
{
    if (fileURL) {
        fileURL_ = std::move(*fileURL);
        return;
    }
    Location location = standardLocation();
    fileURL_ = location.file;
    std::lock_guard guard(lock());
    prepare(location);
}

std::optional<std::filesystem::path> ConfigStore::keepBrokenCopy(
    const std::filesystem::path& file, std::string_view bytes, std::string_view timestamp)
{
    std::string base = file.filename().string() + brokenInfix + std::string(timestamp);
    for (int suffix = 0; suffix <= maxBrokenCopySuffix; ++suffix) {
        std::filesystem::path copy = file.parent_path() / (suffix == 0 ? base : base + "-" + std::to_string(suffix));
        bool exists = false;
        if (writeNewFile(copy, bytes, exists)) return copy;
        if (!exists) return std::nullopt;
    }
    return std::nullopt;
}

std::string ConfigStore::timestamp() const
{
    return fileTimestamp ? fileTimestamp() : files::utcTimestampForFileName();
}

std::optional<std::filesystem::path> ConfigStore::keepPrevious(const AppConfig& config)
{
    std::filesystem::path previous = fileURL_;
    previous += ".previous";
    std::lock_guard guard(lock());
    if (!files::writeAtomically(previous, config.encode())) return std::nullopt;
    return previous;
}

AppConfig ConfigStore::load()
{
    std::optional<std::filesystem::path> kept;
    LoadReport report{fileURL_, false, {}};
    AppConfig result;
    {
        std::lock_guard guard(lock());
        unkeptOriginal_.reset();
        std::error_code readError;
        std::optional<std::string> data = files::read(fileURL_, &readError);
        if (!data) {
            result = AppConfig::defaultConfig();
            // Only a missing file is created; any other read error leaves the file alone.
            if (readError == std::errc::no_such_file_or_directory) write(result);
            return result;
        }
        if (data->empty()) {
            result = AppConfig::defaultConfig();
            write(result);
            return result;
        }
        SalvagedConfig salvaged = SalvagedConfig::from(*data);
        if (salvaged.problems.empty()) return *salvaged.config;
        report.problems = std::move(salvaged.problems);
        if (salvaged.config) {
            // What could be read is used; the file is left as it is until a save must replace it.
            result = std::move(*salvaged.config);
            unkeptOriginal_ = std::move(*data);
        } else {
            report.replaced = true;
            result = AppConfig::defaultConfig();
            // Without a copy the file stays as it is: the defaults are used in memory only, and
            // the user's bytes are not destroyed.
            if ((kept = keepBrokenCopy(fileURL_, *data, timestamp()))) write(result);
        }
    }
    if (onLoadProblems) onLoadProblems(report);
    if (kept && onBrokenFileKept) onBrokenFileKept(*kept);
    return result;
}

void ConfigStore::save(const AppConfig& config)
{
    std::optional<std::filesystem::path> kept;
    {
        std::lock_guard guard(lock());
        kept = write(config);
    }
    if (kept && onBrokenFileKept) onBrokenFileKept(*kept);
    if (onSaved) onSaved(config);
}

std::optional<std::filesystem::path> ConfigStore::write(const AppConfig& config)
{
    std::optional<std::filesystem::path> kept;
    if (unkeptOriginal_) {
        kept = keepBrokenCopy(fileURL_, *unkeptOriginal_, timestamp());
        // The parts that were dropped exist only in those bytes.
        if (!kept) return std::nullopt;
        unkeptOriginal_.reset();
    }
    std::string data = config.encode();
    if (fileURL_.has_parent_path()) files::createDirectories(fileURL_.parent_path());
    files::writeAtomically(fileURL_, data);
    return kept;
}

} // namespace tovaro
