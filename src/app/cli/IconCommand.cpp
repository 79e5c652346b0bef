/*
 * Draws the application's icon into a file. The extension of --out chooses SVG or PNG, and --size
 * only affects the PNG. An offscreen Qt application is set up before anything is drawn or written.
 */
#include "app/cli/Command.h"

#include "ui/qt/AppIcon.h"
#include "ui/qt/OffscreenRenderer.h"

#include "core/Text.h"

#include <QApplication>
#include <QFile>

#include <filesystem>
#include <ostream>
#include <string>

namespace tovaro::cli {

namespace {

constexpr const char* usage = "icon --out FILE.png|FILE.svg [--size N]  draws the application's icon (PNG of N × N "
                              "pixels, 256 by default, 16 to 1024; or SVG)";

int runIcon(const Arguments& arguments, Io&)
{
    std::string out;
    int size = 256;
    OptionReader reader(arguments);
    while (!reader.done()) {
        const std::string& argument = reader.next();
        if (argument == "--out") {
            out = reader.value(argument);
        } else if (argument == "--size") {
            const std::string text = reader.value(argument);
            std::size_t used = 0;
            try {
                // std::stoi throws on text with no number or on overflow. Setting used to 0 then
                // makes the check below refuse it. For example, "64px" parses as 64 with used 2,
                // which is not the text's length of 4, so it is refused.
                size = std::stoi(text, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            if (text.empty() || used != text.size() || size < 16 || size > 1024)
                throw UsageError("--size needs a whole number from 16 to 1024, not '" + text + "'");
        } else {
            throw UsageError("unexpected argument '" + argument + "'");
        }
    }
    if (out.empty()) throw UsageError("needs --out FILE.png or FILE.svg");
    // The picture's kind follows the name: a name that promises a kind it cannot write is refused
    // rather than given PNG bytes under it.
    const std::string extension = std::filesystem::path(out).extension().string();
    // The comparison ignores case, so "ICON.SVG" is written as SVG.
    const bool svg = text::caseInsensitiveEquals(extension, ".svg");
    if (!svg && !text::caseInsensitiveEquals(extension, ".png"))
        throw UsageError("--out needs a name ending in .png or .svg, not '" + out + "'");

    // This stays alive until the function returns, so the Qt file and drawing calls below run with
    // an application in place.
    auto application = ensureOffscreenApplication();
    bool written = false;
    if (svg) {
        QFile file(QString::fromStdString(out));
        // QFile::write returns -1 on failure, so only a failed open or write counts as not
        // written.
        written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(appIconSvg()) >= 0;
    } else {
        // The only place the size is used. It is checked to be within 16 to 1024, and the picture
        // is N by N pixels.
        written = renderAppIcon(size).save(QString::fromStdString(out), "PNG");
    }
    if (!written) throw UsageError("cannot write " + out);
    return 0;
}

const CommandRegistration registration("icon", usage, runIcon);

} // namespace

} // namespace tovaro::cli
