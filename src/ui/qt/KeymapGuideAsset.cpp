#include "ui/qt/KeymapGuideAsset.h"

#include "platform/Workspace.h"

#include <QString>
#include <QUrl>

#include <system_error>

namespace tovaro {

namespace {

struct Folders {
    std::filesystem::path resources;
    std::filesystem::path installed = "/usr/share/tovaro";
};

Folders& folders()
{
    static Folders value;
    return value;
}

struct Cache {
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
    for (const auto& folder : {folders().resources, folders().installed}) {
        if (folder.empty()) continue;
        auto candidate = folder / name;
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
    cache() = Cache{};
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
