#include "app/cli/Command.h"

#include "support/TempDir.h"

#include <QImage>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace tovaro;

namespace {

struct Result {
    int status;
    std::string out;
    std::string err;
};

Result run(const std::vector<std::string>& arguments)
{
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    cli::Io io{in, out, err};
    int status = cli::runCommandLine(arguments, io);
    return {status, out.str(), err.str()};
}

QImage load(const std::filesystem::path& path)
{
    return QImage(QString::fromStdString(path.string()));
}

} // namespace

TEST(SnapshotCommand, WritesThePopoverAt348PointsTimesTheScale)
{
    test::TempDir dir;
    for (const char* view : {"popover", "popover:keymap", "popover:signals"}) {
        auto file = dir.path() / "p.png";
        auto result = run({"snapshot", view, "--out", file.string(), "--appearance", "dark", "--scale", "2"});
        ASSERT_EQ(result.status, 0) << view << result.err;
        QImage image = load(file);
        EXPECT_EQ(image.width(), 696) << view;
        EXPECT_GE(image.height(), 480) << view;
        // Rounded corners stay clear; the middle is painted.
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << view;
        EXPECT_EQ(image.pixelColor(348, image.height() / 2).alpha(), 255) << view;
    }
}

TEST(SnapshotCommand, WritesEachIconStateAt20By18Points)
{
    test::TempDir dir;
    for (const char* state : {"connected", "streaming", "mouseMode", "paused", "disconnected"}) {
        auto file = dir.path() / (std::string(state) + ".png");
        auto result = run({"snapshot", std::string("icon:") + state, "--out", file.string(), "--dark-menu-bar"});
        ASSERT_EQ(result.status, 0) << state << result.err;
        EXPECT_EQ(load(file).size(), QSize(20, 18)) << state;
    }
}

TEST(SnapshotCommand, RefusesWhatItCannotRender)
{
    test::TempDir dir;
    auto out = (dir.path() / "x.png").string();
    const std::vector<std::vector<std::string>> bad{
        {"snapshot", "icon:sleeping", "--out", out},
        {"snapshot", "window", "--out", out},
        {"snapshot", "popover"},
        {"snapshot", "--out", out},
        {"snapshot", "popover", "--out", out, "--appearance", "sepia"},
        {"snapshot", "popover", "--out", out, "--scale", "zero"},
        {"snapshot", "popover", "--out", out, "--scale", "100"},
        {"snapshot", "popover", "--out", out, "--bogus"},
        {"snapshot", "popover", "--out", (dir.path() / "missing" / "x.png").string()},
    };
    for (const auto& arguments : bad) {
        auto result = run(arguments);
        EXPECT_EQ(result.status, 2) << arguments[1];
        EXPECT_FALSE(result.err.empty()) << arguments[1];
    }
}
