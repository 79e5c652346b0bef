/*
 * Runs the snapshot command in-process through the command-line entry point and checks the
 * pictures it writes. It checks pixel sizes per view and scale, clear rounded corners, opaque
 * backgrounds whose lightness follows the appearance, and the effect of a scenario played before
 * drawing. It also checks text kept as text in SVG output, and that every argument set the command
 * must refuse gives exit status 2 and an error message. Each test writes into its own temporary
 * directory and reads the result back with QImage or as text.
 */
#include "app/cli/Command.h"

#include "core/Files.h"
#include "support/TempDir.h"

#include <QImage>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace tovaro;

namespace {

// Exit status plus everything the command wrote to its output and error streams, kept as strings
// so that a failing check can print the error text.
struct Result {
    int status;
    std::string out;
    std::string err;
};

// Calls the command-line entry point directly with an empty standard input and string streams for
// output. No process is spawned, and the test sees exactly what the command printed.
Result run(const std::vector<std::string>& arguments)
{
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    cli::Io io{in, out, err};
    int status = cli::runCommandLine(arguments, io);
    return {status, out.str(), err.str()};
}

// A missing or unreadable file gives a null QImage of size 0 by 0, so the size checks below fail
// rather than crash.
QImage load(const std::filesystem::path& path)
{
    return QImage(QString::fromStdString(path.string()));
}

} // namespace

TEST(SnapshotCommand, WritesThePopoverAt348PointsTimesTheScale)
{
    test::TempDir dir;
    // The three popover views share one output file; each run overwrites it before it is loaded
    // and checked.
    for (const char* view : {"popover", "popover:keymap", "popover:signals"}) {
        auto file = dir.path() / "p.png";
        auto result = run({"snapshot", view, "--out", file.string(), "--appearance", "dark", "--scale", "2"});
        ASSERT_EQ(result.status, 0) << view << result.err;
        QImage image = load(file);
        // 348 points at --scale 2 gives 696 pixels. The height is only bounded below because the
        // popover's content decides it.
        EXPECT_EQ(image.width(), 696) << view;
        EXPECT_GE(image.height(), 480) << view;
        // Rounded corners stay clear; the middle is painted.
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << view;
        // x = 348 is the horizontal middle of the 696-pixel picture; the vertical middle comes
        // from whatever height was drawn.
        EXPECT_EQ(image.pixelColor(348, image.height() / 2).alpha(), 255) << view;
    }
}

TEST(SnapshotCommand, WritesEachIconStateAt20By18Points)
{
    test::TempDir dir;
    for (const char* state : {"connected", "streaming", "mouseMode", "paused", "disconnected"}) {
        auto file = dir.path() / (std::string(state) + ".png");
        // Each state gets its own file named after it, is drawn without --scale and must come out
        // at 20 by 18 pixels.
        auto result = run({"snapshot", std::string("icon:") + state, "--out", file.string(), "--dark-menu-bar"});
        ASSERT_EQ(result.status, 0) << state << result.err;
        EXPECT_EQ(load(file).size(), QSize(20, 18)) << state;
    }
}

TEST(SnapshotCommand, DrawsEveryPageOfTheSettingsWindowInBothAppearances)
{
    test::TempDir dir;
    auto file = dir.path() / "s.png";
    // Nine views: the window as a whole, its pages, and the sections of its settings page, named
    // settings:settings:<section>. Each is drawn light and dark into the same file.
    for (const char* view : {"settings", "settings:overview", "settings:mappings", "settings:diagnostics",
             "settings:settings", "settings:settings:audio", "settings:settings:controls",
             "settings:settings:permissions", "settings:settings:general"}) {
        for (const char* appearance : {"light", "dark"}) {
            auto result = run({"snapshot", view, "--out", file.string(), "--appearance", appearance});
            ASSERT_EQ(result.status, 0) << view << result.err;
            QImage image = load(file);
            // No --scale is passed here, and every page must come out at 1100 by 720 pixels.
            EXPECT_EQ(image.size(), QSize(1100, 720)) << view;
            // The window's background is opaque; dark pictures are darker than light ones.
            QColor middle = image.pixelColor(900, 700);
            EXPECT_EQ(middle.alpha(), 255) << view;
            // The dark picture must have lightness under 128 there, and the light one 128 or more.
            EXPECT_EQ(middle.lightness() < 128, std::string(appearance) == "dark") << view << " " << appearance;
        }
    }
}

TEST(SnapshotCommand, AScenarioRunsInVirtualTimeFirstAndThePictureShowsWhatItLeft)
{
    test::TempDir dir;
    auto scenario = dir.path() / "s.jsonl";
    // Two JSON lines: at time 0 the configuration turns mouse mode on, and at time 0.5 the
    // scenario ends. The command plays them before drawing.
    std::ofstream(scenario) << R"({"t":0,"config":{"mouseModeEnabled":true}})"
                            << "\n"
                            << R"({"t":0.5,"end":true})"
                            << "\n";
    auto plain = dir.path() / "plain.png";
    auto played = dir.path() / "played.png";
    // The same view drawn once without the scenario, as the baseline for the comparison.
    ASSERT_EQ(run({"snapshot", "keymap-guide", "--out", plain.string()}).status, 0);
    auto result = run({"snapshot", "keymap-guide", "--scenario", scenario.string(), "--out", played.string()});
    ASSERT_EQ(result.status, 0) << result.err;
    // Air-mouse mode tints the ring's card in the system colour: the pictures differ.
    EXPECT_NE(load(plain), load(played));
    // The same scenario gives the same picture: the simulated clock is fixed.
    auto again = dir.path() / "again.png";
    // The scenario here is given by the name demo rather than a file path. played.png is
    // overwritten, and the two runs must give pixel-identical pictures.
    ASSERT_EQ(run({"snapshot", "settings:diagnostics", "--scenario", "demo", "--out", played.string()}).status, 0);
    ASSERT_EQ(run({"snapshot", "settings:diagnostics", "--scenario", "demo", "--out", again.string()}).status, 0);
    EXPECT_EQ(load(played), load(again));
}

TEST(SnapshotCommand, DrawsTheEditorsAndTheKeymapPictureAsPNGAndSVG)
{
    test::TempDir dir;
    auto file = dir.path() / "e.png";
    // Each editor code is drawn into the same file without --scale and must be 492 pixels wide;
    // only the width is checked.
    for (const char* code : {"0x0042", "0x00EA", "voice", "0x0224"}) {
        auto result = run({"snapshot", std::string("guide-editor:") + code, "--out", file.string()});
        ASSERT_EQ(result.status, 0) << code << result.err;
        EXPECT_EQ(load(file).width(), 492) << code;
    }
    // All twelve action kinds at --scale 2 must come out 880 by 476 pixels, which is 440 by 238
    // points.
    for (const char* kind : {"none", "text", "shell", "openApp", "modifierTap", "modifierHold", "doubleModifier",
             "media", "system", "toggleMouseMode", "keyCombo", "modifierChord"}) {
        auto result = run({"snapshot", std::string("action-editor:") + kind, "--out", file.string(), "--scale", "2"});
        ASSERT_EQ(result.status, 0) << kind << result.err;
        EXPECT_EQ(load(file).size(), QSize(880, 476)) << kind;
    }
    ASSERT_EQ(run({"snapshot", "keymap-guide", "--out", file.string()}).status, 0);
    EXPECT_EQ(load(file).size(), QSize(1000, 660));
    auto svg = dir.path() / "g.svg";
    // The .svg extension gives SVG output, and --desktop linux picks the Linux desktop's shortcut
    // names.
    ASSERT_EQ(run({"snapshot", "keymap-guide", "--desktop", "linux", "--out", svg.string()}).status, 0);
    // An unreadable file becomes an empty string, so the find checks fail instead of the test
    // aborting.
    auto text = files::read(svg).value_or("");
    EXPECT_NE(text.find("<svg"), std::string::npos);
    // Texts stay texts (a run of one script each), and the Linux desktop's shortcuts are named.
    EXPECT_NE(text.find(">方向键连发</text>"), std::string::npos);
    EXPECT_NE(text.find(">锁定屏幕</text>"), std::string::npos);
    // The modifier-symbol shortcut must not appear in the Linux picture.
    EXPECT_EQ(text.find("⌃⌘Q"), std::string::npos);
}

TEST(SnapshotCommand, RefusesWhatItCannotRender)
{
    test::TempDir dir;
    auto out = (dir.path() / "x.png").string();
    // One entry per kind of refusal. These cover an unknown icon state or view, a missing --out or
    // a missing view, an unknown appearance, a scale that is not a number or is 100, and an
    // unknown option. They also cover an output folder that does not exist, and settings paths
    // with an unknown page or section or with a section under a page other than settings. The rest
    // are an unknown action kind, an empty editor code, a scenario file that does not exist, and
    // an unsupported desktop.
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
        {"snapshot", "settings:nowhere", "--out", out},
        {"snapshot", "settings:mappings:audio", "--out", out},
        {"snapshot", "settings:settings:sound", "--out", out},
        {"snapshot", "action-editor:macro", "--out", out},
        {"snapshot", "guide-editor:", "--out", out},
        {"snapshot", "popover", "--out", out, "--scenario", (dir.path() / "none.jsonl").string()},
        {"snapshot", "popover", "--out", out, "--desktop", "windows"},
    };
    for (const auto& arguments : bad) {
        auto result = run(arguments);
        // Refusals give status 2. arguments[1] labels the failure; for the entry without a view it
        // is --out.
        EXPECT_EQ(result.status, 2) << arguments[1];
        EXPECT_FALSE(result.err.empty()) << arguments[1];
    }
}
