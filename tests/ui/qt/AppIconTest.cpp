/*
 * Tests the app icon renderer and two command-line commands run through test::runTovaro, which
 * returns the exit status and captured output. The renderer is checked by sampling pixels at fixed
 * fractions of each size. The icon command is checked by writing PNG and SVG files into a
 * temporary directory, and bad input must exit with status 2.
 */
#include "ui/qt/AppIcon.h"

#include "app/cli/CliRunner.h"
#include "support/TempDir.h"

#include <QImage>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <fstream>

using namespace tovaro;

TEST(AppIcon, IsTheIndigoTileOnATransparentSquareAtEverySize)
{
    for (int size : {16, 32, 128, 512}) {
        QImage image = renderAppIcon(size);
        ASSERT_EQ(image.size(), QSize(size, size));
        // The top-left pixel is fully transparent at every size.
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << size; // the corners stay clear
        // Near the tile's upper left corner the indigo gradient shows, not the pale remote.
        QColor edge = image.pixelColor(size * 0.22, size * 0.22);
        EXPECT_EQ(edge.alpha(), 255) << size;
        EXPECT_GT(edge.blue(), edge.red() + 60) << size;
        // The remote in the middle is pale.
        QColor middle = image.pixelColor(size / 2, size * 0.62);
        EXPECT_GT(middle.red(), 180) << size;
    }
}

TEST(AppIcon, TheCommandWritesPngAndSvgAndRefusesBadSizes)
{
    test::TempDir dir;
    auto png = dir / "icon.png";
    auto svg = dir / "icon.svg";
    // --size 48 writes a 48 × 48 PNG, and the second call, with no --size, writes an SVG that
    // QSvgRenderer can read.
    ASSERT_EQ(test::runTovaro({"icon", "--size", "48", "--out", png.string()}).status, 0);
    EXPECT_EQ(QImage(QString::fromStdString(png.string())).size(), QSize(48, 48));
    ASSERT_EQ(test::runTovaro({"icon", "--out", svg.string()}).status, 0);
    QSvgRenderer renderer(QString::fromStdString(svg.string()));
    EXPECT_TRUE(renderer.isValid());
    // Each of these size strings, including an empty one, is refused with status 2 while the valid
    // 48 above succeeds.
    for (const char* size : {"8", "2000", "48px", ""}) {
        auto result = test::runTovaro({"icon", "--size", size, "--out", png.string()});
        EXPECT_EQ(result.status, 2) << size;
    }
    // Leaving out --out is refused.
    EXPECT_EQ(test::runTovaro({"icon"}).status, 2);
    // The parent directory "missing" does not exist, so the write fails. The rfind at 0 checks
    // that stderr starts with the "cannot write" prefix.
    const auto unwritable = test::runTovaro({"icon", "--out", (dir / "missing" / "icon.png").string()});
    EXPECT_EQ(unwritable.status, 2);
    EXPECT_EQ(unwritable.err.rfind("tovaro icon: cannot write ", 0), 0u) << unwritable.err;
    // The upper-case extension is still accepted.
    EXPECT_EQ(test::runTovaro({"icon", "--out", (dir / "ICON.PNG").string()}).status, 0) << "any case";
}

TEST(UdevRuleCommand, PrintsTheRuleForTheRemote)
{
    // The output must contain the uinput line and the remote's KERNELS pattern. An extra argument
    // is refused with status 2.
    auto result = test::runTovaro({"udev-rule"});
    ASSERT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("KERNEL==\"uinput\""), std::string::npos);
    EXPECT_NE(result.out.find("KERNELS==\"0005:18D1:9450.*\""), std::string::npos);
    EXPECT_EQ(test::runTovaro({"udev-rule", "extra"}).status, 2);
}
