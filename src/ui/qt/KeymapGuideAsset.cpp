/*
 * Finds the bundled keymap picture files and serves them to the guide. lookUp checks the resource
 * folder and then the installed data folder; if setFolders has not named a folder, a location
 * derived from the running program is used. The PNG is decoded at most once into a process-wide
 * cache, and setFolders empties that cache so the next read uses the new folders. Opening passes a
 * percent-encoded file URL to the workspace, and exporting copies the found file to the path the
 * chooser returns, replacing what was there.
 */
#include "ui/qt/KeymapGuideAsset.h"

#include "platform/Workspace.h"

#include <QCoreApplication>
#include <QString>
#include <QUrl>

#include <system_error>

namespace tovaro {

namespace {

struct Folders {
    // Unset until the application names them.
    std::optional<std::filesystem::path> resources;
    std::optional<std::filesystem::path> installed;
};

// An installed program in <prefix>/bin keeps its data in <prefix>/share/tovaro.
std::filesystem::path installedDataFolder()
{
    if (!QCoreApplication::instance()) return "/usr/share/tovaro";
    // applicationDirPath is the bin folder, and parent_path climbs to the prefix: /opt/app/bin
    // gives /opt/app/share/tovaro.
    return std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()).parent_path() / "share"
        / "tovaro";
}

Folders& folders()
{
    static Folders value;
    return value;
}

struct Cache {
    // loaded records that a read was tried, so a missing or unreadable PNG is not retried on every
    // call; image then stays null.
    bool loaded = false;
    QImage image;
};

Cache& cache()
{
    static Cache value;
    return value;
}

std::optional<std::filesystem::path> lookUp(const char* name)
{
    std::error_code error;
    const Folders& current = folders();
    // Folders left unset are worked out on each call, so they follow the current QCoreApplication.
    // The resource folder wins when both folders hold the file.
    for (const auto& folder : {current.resources.value_or(KeymapGuideAsset::applicationResourceFolder()),
             current.installed.value_or(installedDataFolder())}) {
        // applicationResourceFolder returns an empty path without a QCoreApplication; skipping it
        // avoids testing the bare file name against the working directory.
        if (folder.empty()) continue;
        auto candidate = folder / name;
        // The error_code overload turns a missing folder or a permission failure into "not found"
        // instead of an exception; directories named like the file are passed over.
        if (std::filesystem::is_regular_file(candidate, error)) return candidate;
    }
    return std::nullopt;
}

void exportCopy(const std::optional<std::filesystem::path>& source, const char* proposedName, const char* type,
    const KeymapGuideAsset::SaveLocationChooser& choose)
{
    if (!source || !choose) return;
    auto target = choose(proposedName, type);
    if (!target) return;
    std::error_code error;
    // Choosing the resource itself would delete it before the copy: nothing to do then.
    if (std::filesystem::equivalent(*source, *target, error)) return;
    // equivalent sets an error when the target does not exist yet, which is the usual case; the
    // error is cleared so it is not carried into the next calls.
    error.clear();
    // Whatever is there goes first, as a save panel's replace does; failures stay silent.
    std::filesystem::remove_all(*target, error);
    std::filesystem::copy_file(*source, *target, error);
}

std::string fileURL(const std::filesystem::path& path)
{
    // Percent-encode what a URL cannot carry as is; QUrl knows the rules.
    return QUrl::fromLocalFile(QString::fromStdString(path.string())).toString(QUrl::FullyEncoded).toStdString();
}

} // namespace

void KeymapGuideAsset::setFolders(std::filesystem::path resourceFolder, std::filesystem::path installedFolder)
{
    folders() = Folders{std::move(resourceFolder), std::move(installedFolder)};
    // Emptying the cache makes the next cachedPNG read from the new folders.
    cache() = Cache{};
}

void KeymapGuideAsset::useFoldersOf(const std::filesystem::path& program)
{
    const std::filesystem::path folder = program.parent_path();
    setFolders(folder / "resources", folder.parent_path() / "share" / "tovaro");
}

std::filesystem::path KeymapGuideAsset::applicationResourceFolder()
{
    if (!QCoreApplication::instance()) return {};
    return std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / "resources";
}

std::optional<std::filesystem::path> KeymapGuideAsset::pngURL()
{
    return lookUp(pngName);
}

std::optional<std::filesystem::path> KeymapGuideAsset::svgURL()
{
    return lookUp(svgName);
}

const QImage* KeymapGuideAsset::cachedPNG()
{
    Cache& cached = cache();
    if (!cached.loaded) {
        // Set before the attempt, so a failed load is remembered and later calls return null
        // without touching the disk.
        cached.loaded = true;
        if (auto png = pngURL()) cached.image.load(QString::fromStdString(png->string()), "PNG");
    }
    return cached.image.isNull() ? nullptr : &cached.image;
}

void KeymapGuideAsset::openInPreview(Workspace& workspace)
{
    if (auto png = pngURL()) workspace.openURL(fileURL(*png));
}

void KeymapGuideAsset::exportPNG(const SaveLocationChooser& choose)
{
    exportCopy(pngURL(), exportedPngName, "png", choose);
}

void KeymapGuideAsset::exportSVG(const SaveLocationChooser& choose)
{
    exportCopy(svgURL(), exportedSvgName, "svg", choose);
}

} // namespace tovaro
