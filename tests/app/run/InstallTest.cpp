// Installing this build the way a person or a packager does (`cmake --install BUILD --prefix P`):
// the program, its desktop entry, icons and resources land where a Linux desktop looks for them,
// and the installed program finds its resources from there.
#include "core/ChildProcess.h"
#include "core/Files.h"
#include "platform/linux/XdgAutostartLoginItem.h"
#include "support/RunProcess.h"
#include "ui/qt/KeymapGuideAsset.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>

using namespace tovaro;
using namespace tovaro::test;

namespace {

// Runs a program to its end with its output discarded; its exit.
std::optional<ChildProcess::Exit> runToEnd(const std::string& program, const std::vector<std::string>& arguments)
{
    auto child = ChildProcess::spawn(program, arguments, {});
    if (!child) return std::nullopt;
    return child->wait();
}

bool succeeded(const std::optional<ChildProcess::Exit>& exit)
{
    return exit && exit->exited && exit->status == 0;
}

} // namespace

TEST(Install, ThePrefixHoldsTheProgramItsEntryIconsAndResourcesAndTheProgramFindsThem)
{
    TempDir dir;
    const auto prefix = dir / "prefix";
    ASSERT_TRUE(succeeded(runToEnd("/usr/bin/cmake", {"--install", TOVARO_BINARY_DIR, "--prefix", prefix.string()})));

    const auto program = prefix / "bin" / "tovaro";
    EXPECT_EQ(::access(program.c_str(), X_OK), 0);
    const auto entry = prefix / "share/applications/tovaro.desktop";
    for (const auto& file : {entry, prefix / "share/icons/hicolor/scalable/apps/tovaro.svg",
             prefix / "share/icons/hicolor/16x16/apps/tovaro.png",
             prefix / "share/icons/hicolor/512x512/apps/tovaro.png", prefix / "share/tovaro/keymap-guide.png",
             prefix / "share/tovaro/keymap-guide.svg", prefix / "share/tovaro/scenarios/demo.jsonl",
             prefix / "share/tovaro/udev/70-tovaro.rules"})
        EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
    if (std::filesystem::exists("/usr/bin/desktop-file-validate")) {
        EXPECT_TRUE(succeeded(runToEnd("/usr/bin/desktop-file-validate", {entry.string()})));
    }

    // The installed program runs from there and finds the pictures in its share folder.
    EXPECT_TRUE(succeeded(runToEnd(program.string(), {"icon", "--size", "16", "--out", (dir / "i.png").string()})));
    KeymapGuideAsset::useFoldersOf(program);
    EXPECT_EQ(KeymapGuideAsset::pngURL(), prefix / "share/tovaro/keymap-guide.png");
    EXPECT_EQ(KeymapGuideAsset::svgURL(), prefix / "share/tovaro/keymap-guide.svg");
    KeymapGuideAsset::setFolders({}, {});

    // Launch at login starts the installed program from its installed entry.
    XdgAutostartLoginItem login(dir / "autostart", program);
    ASSERT_TRUE(login.registerApp().succeeded);
    const std::string autostart = files::read(login.entryFile()).value_or("");
    EXPECT_NE(autostart.find("Icon=tovaro"), std::string::npos) << autostart;
    EXPECT_NE(autostart.find("Exec=\"" + program.string() + "\""), std::string::npos) << autostart;
    if (std::filesystem::exists("/usr/bin/desktop-file-validate")) {
        EXPECT_TRUE(succeeded(runToEnd("/usr/bin/desktop-file-validate", {login.entryFile().string()})));
    }
}

// `cmake --install` builds nothing. A build folder where the program and its share files were not
// built (here: one only configured) refuses before it installs anything, and says how to build them.
TEST(Install, AFolderWhereNothingWasBuiltRefusesAndNamesTheBuildCommand)
{
    TempDir dir;
    const auto build = dir / "build";
    const auto prefix = dir / "prefix";
    ASSERT_TRUE(succeeded(runToEnd("/usr/bin/cmake",
        {"-S", TOVARO_SOURCE_DIR, "-B", build.string(), "-G", "Ninja", "-DTOVARO_TESTS=OFF", "-DTOVARO_BENCH=OFF"})));

    ChildProcess::Options options;
    options.standardError = ChildProcess::Output::pipe;
    auto install
        = ChildProcess::spawn("/usr/bin/cmake", {"--install", build.string(), "--prefix", prefix.string()}, options);
    ASSERT_TRUE(install);
    std::string error;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(install->standardError().get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        error.append(buffer, size_t(n));
    }
    const auto exit = install->wait();
    EXPECT_FALSE(exit.exited && exit.status == 0);
    // CMake wraps its messages wherever the folder's name ends the line.
    std::string words;
    for (char c : error) {
        const bool space = c == ' ' || c == '\n';
        if (!space)
            words += c;
        else if (!words.empty() && words.back() != ' ')
            words += ' ';
    }
    EXPECT_NE(words.find("has not been built: run `cmake --build"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(prefix / "bin" / "tovaro"));
    EXPECT_FALSE(std::filesystem::exists(prefix / "share"));
}
