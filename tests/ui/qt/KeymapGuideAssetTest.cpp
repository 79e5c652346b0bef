/*
 * Points KeymapGuideAsset at two folders under a temporary directory, a resource folder and an
 * installed folder, and checks how it finds, caches, opens and exports the guide picture. The
 * folders are static state, so SetUp sets them before each test and TearDown resets them to empty
 * paths. Each file is looked up on its own, with the resource folder taking precedence. Opening
 * and exporting do nothing when no file is found.
 */
#include "ui/qt/KeymapGuideAsset.h"

#include "core/Files.h"
#include "platform/sim/SimWorkspace.h"

#include "support/TempDir.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using namespace tovaro;
namespace fs = std::filesystem;

namespace {

class KeymapGuideAssetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(resources());
        fs::create_directories(installed());
        KeymapGuideAsset::setFolders(resources(), installed());
    }
    void TearDown() override { KeymapGuideAsset::setFolders({}, {}); }

    fs::path resources() const { return root.path() / "resources"; }
    fs::path installed() const { return root.path() / "installed"; }

    // Writes an 8×4 single-colour PNG; the size and colour are checked later to show which file's
    // decoded image is held.
    static void writePicture(const fs::path& path, QColor color)
    {
        QImage image(8, 4, QImage::Format_ARGB32);
        image.fill(color);
        ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
    }

    test::TempDir root;
};

} // namespace

TEST_F(KeymapGuideAssetTest, LooksInTheResourceFolderThenTheInstalledOne)
{
    // With both folders empty, every lookup answers none and there is no cached image.
    EXPECT_EQ(KeymapGuideAsset::pngURL(), std::nullopt);
    EXPECT_EQ(KeymapGuideAsset::svgURL(), std::nullopt);
    EXPECT_EQ(KeymapGuideAsset::cachedPNG(), nullptr);

    writePicture(installed() / "keymap-guide.png", Qt::red);
    files::writeAtomically(installed() / "keymap-guide.svg", "<svg/>");
    EXPECT_EQ(KeymapGuideAsset::pngURL(), installed() / "keymap-guide.png");
    writePicture(resources() / "keymap-guide.png", Qt::blue);
    // Once both folders hold a PNG the resource one wins. The SVG, present only in installed, is
    // still found there.
    EXPECT_EQ(KeymapGuideAsset::pngURL(), resources() / "keymap-guide.png");
    EXPECT_EQ(KeymapGuideAsset::svgURL(), installed() / "keymap-guide.svg");
}

TEST_F(KeymapGuideAssetTest, ThePictureIsReadOnceOnFirstUse)
{
    writePicture(resources() / "keymap-guide.png", Qt::blue);
    const QImage* first = KeymapGuideAsset::cachedPNG();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->size(), QSize(8, 4));
    // Overwriting the file with red after the first read changes nothing: the same pointer comes
    // back and pixel (0,0) stays blue.
    writePicture(resources() / "keymap-guide.png", Qt::red);
    EXPECT_EQ(KeymapGuideAsset::cachedPNG(), first);
    EXPECT_EQ(first->pixelColor(0, 0), QColor(Qt::blue));
}

TEST_F(KeymapGuideAssetTest, AnUnreadablePictureIsAbsent)
{
    files::writeAtomically(resources() / "keymap-guide.png", "not a picture");
    // The path is found by existence alone, but decoding fails, so cachedPNG gives null.
    EXPECT_TRUE(KeymapGuideAsset::pngURL());
    EXPECT_EQ(KeymapGuideAsset::cachedPNG(), nullptr);
}

TEST_F(KeymapGuideAssetTest, OpeningHandsTheFilesUrlToTheWorkspaceOnlyWhenThereIsOne)
{
    SimWorkspace workspace;
    KeymapGuideAsset::openInPreview(workspace);
    EXPECT_TRUE(workspace.requests().empty());
    writePicture(resources() / "keymap-guide.png", Qt::blue);
    KeymapGuideAsset::openInPreview(workspace);
    ASSERT_EQ(workspace.requests().size(), 1u);
    EXPECT_EQ(workspace.requests()[0].target, "file://" + (resources() / "keymap-guide.png").string());
}

TEST_F(KeymapGuideAssetTest, ExportingReplacesWhatIsAtTheChosenPlace)
{
    writePicture(resources() / "keymap-guide.png", Qt::blue);
    files::writeAtomically(resources() / "keymap-guide.svg", "<svg/>");
    fs::path target = root.path() / "out.png";
    files::writeAtomically(target, "old");
    std::vector<std::pair<std::string, std::string>> asked;
    // Records each suggested name and type, and answers out.png for png and out.svg for anything
    // else.
    auto chooseTarget = [&](const std::string& name, const std::string& type) -> std::optional<fs::path> {
        asked.emplace_back(name, type);
        return type == "png" ? target : root.path() / "out.svg";
    };
    KeymapGuideAsset::exportPNG(chooseTarget);
    KeymapGuideAsset::exportSVG(chooseTarget);
    EXPECT_EQ(asked,
        (std::vector<std::pair<std::string, std::string>>{{"tovaro-keymap.png", "png"}, {"tovaro-keymap.svg", "svg"}}));
    // out.png held the text old beforehand; after the export its bytes equal the resource's.
    EXPECT_EQ(files::read(target), files::read(resources() / "keymap-guide.png"));
    EXPECT_EQ(files::read(root.path() / "out.svg"), "<svg/>");
}

// Without a PNG the chooser is never asked, and an empty answer writes nothing. Choosing the
// resource itself as the target leaves it present and non-empty.
TEST_F(KeymapGuideAssetTest, CancellingOrLackingTheResourceDoesNothingAndTheResourceItselfIsNeverLost)
{
    int asked = 0;
    KeymapGuideAsset::exportPNG([&](const std::string&, const std::string&) -> std::optional<fs::path> {
        ++asked;
        return root.path() / "out.png";
    });
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(fs::exists(root.path() / "out.png"));

    writePicture(resources() / "keymap-guide.png", Qt::blue);
    KeymapGuideAsset::exportPNG([](const std::string&, const std::string&) { return std::optional<fs::path>(); });
    EXPECT_FALSE(fs::exists(root.path() / "out.png"));
    // Choosing the resource itself must not delete it.
    KeymapGuideAsset::exportPNG([&](const std::string&, const std::string&) {
        return std::optional<fs::path>(resources() / "keymap-guide.png");
    });
    EXPECT_TRUE(fs::exists(resources() / "keymap-guide.png"));
    EXPECT_GT(fs::file_size(resources() / "keymap-guide.png"), 0u);
}
