#pragma once

#include <QImage>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tovaro {

class Workspace;

// The pre-rendered keymap picture delivered with the application ("keymap-guide.png" and
// "keymap-guide.svg"): where it is, the PNG as an image (read once, on first use), opening it in
// the default viewer and exporting copies. The files are looked up in the application's resource
// folder, then in the installed one. Main thread only.
class KeymapGuideAsset {
public:
    // Asks the user where to save: a proposed file name and the file's type ("png", "svg");
    // nullopt when cancelled.
    using SaveLocationChooser
        = std::function<std::optional<std::filesystem::path>(const std::string& proposedName, const std::string& type)>;

    static constexpr const char* pngName = "keymap-guide.png";
    static constexpr const char* svgName = "keymap-guide.svg";
    static constexpr const char* exportedPngName = "tovaro-keymap.png";
    static constexpr const char* exportedSvgName = "tovaro-keymap.svg";

    // Where the application keeps its resources, and where an installed copy keeps them; set at
    // start. Changing them forgets the cached picture. Until they are set, the resource folder is
    // applicationResourceFolder() and the installed one share/tovaro beside the program's bin folder.
    static void setFolders(std::filesystem::path resourceFolder, std::filesystem::path installedFolder);
    // The folders of a program at `program`: "resources" beside it (a build tree), then the
    // installation's share/tovaro (PREFIX/bin/tovaro → PREFIX/share/tovaro).
    static void useFoldersOf(const std::filesystem::path& program);
    // "resources" beside the running program, where the build puts the pictures it draws.
    static std::filesystem::path applicationResourceFolder();

    static std::optional<std::filesystem::path> pngURL();
    static std::optional<std::filesystem::path> svgURL();
    // The PNG, once read; null when there is none or it cannot be read.
    static const QImage* cachedPNG();

    // Nothing happens when the resource is absent; a failed copy is not reported.
    static void openInPreview(Workspace& workspace);
    static void exportPNG(const SaveLocationChooser& choose);
    static void exportSVG(const SaveLocationChooser& choose);
};

} // namespace tovaro
