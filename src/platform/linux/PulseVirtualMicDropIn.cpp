/*
 * Writes and removes the per-user sound-server configuration that loads the virtual microphone's
 * two modules at every server start. install() uses the isPipeWire callback to choose between two
 * layouts. With PipeWire it writes one drop-in file. Otherwise it writes a .pa file and then makes
 * sure the user's default.pa holds a line that includes it. uninstall() removes the PipeWire file,
 * strips the include line from default.pa (deleting default.pa when only the made text is left)
 * and removes the .pa file. Both report their result through finish(), which posts the completion
 * to the main queue instead of calling it directly.
 */
#include "platform/linux/PulseVirtualMicDropIn.h"

#include "core/Files.h"
#include "core/MainQueue.h"
#include "platform/linux/PulseVirtualMicrophone.h"

#include <cstdlib>
#include <sstream>
#include <system_error>

namespace tovaro {

namespace fs = std::filesystem;

namespace {

// Opens a default.pa made here. uninstall recognises such a file by comparing it with
// madeDefaultPa() as a whole, not by this marker alone.
constexpr const char* madeMarker = "# Made by Tovaro for Vendrel Remote Mic.";

// A string of SPA JSON (PipeWire's configuration): quotes and backslashes escaped.
std::string spaString(const std::string& text)
{
    // Adds a backslash before each quote or backslash and wraps the result in quotes. For example,
    // say "hi" becomes "say \"hi\"" with the outer quotes included.
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

bool fileExists(const fs::path& path)
{
    std::error_code error;
    // The error_code overload reports any failure, such as a folder that cannot be read, as false
    // instead of throwing.
    return fs::exists(path, error);
}

bool removeFile(const fs::path& path, std::string& message)
{
    std::error_code error;
    // Removing a path that does not exist sets no error, so an absent file counts as removed.
    fs::remove(path, error);
    if (error) message = path.string() + ": " + error.message();
    return !error;
}

bool write(const fs::path& path, const std::string& content, std::string& message)
{
    std::error_code error;
    // The parent folder is made first because pipewire-pulse.conf.d or pulse may not exist yet.
    // When creating it fails, error stays clear and the message says only "cannot write".
    if (!files::createDirectories(path.parent_path()) || !files::writeAtomically(path, content, &error)) {
        message = path.string() + ": " + (error ? error.message() : std::string("cannot write"));
        return false;
    }
    return true;
}

} // namespace

PulseVirtualMicDropIn::PulseVirtualMicDropIn(MainQueue& queue, Places places, std::function<bool()> isPipeWire)
    : queue_(queue)
    , places_(std::move(places))
    , isPipeWire_(std::move(isPipeWire))
{
}

fs::path PulseVirtualMicDropIn::defaultConfigHome()
{
    const char* configured = std::getenv("XDG_CONFIG_HOME");
    // A relative or empty XDG_CONFIG_HOME is ignored, as the XDG base-directory rules require, and
    // ~/.config is used instead.
    if (configured && fs::path(configured).is_absolute()) return configured;
    return files::homeDirectory() / ".config";
}

fs::path PulseVirtualMicDropIn::pipeWireFile() const
{
    return places_.configHome / "pipewire" / "pipewire-pulse.conf.d" / "vendrel-remote-mic.conf";
}

fs::path PulseVirtualMicDropIn::pulseFile() const
{
    return places_.configHome / "pulse" / "vendrel-remote-mic.pa";
}

fs::path PulseVirtualMicDropIn::pulseDefaultPa() const
{
    return places_.configHome / "pulse" / "default.pa";
}

std::string PulseVirtualMicDropIn::pipeWireContent()
{
    // Each module's argument string goes in as one SPA string because the arguments carry their
    // own quotes, in the description property.
    return std::string("# Vendrel Remote Mic, the virtual microphone of Tovaro: made by the sound server at each\n"
                       "# start. Tovaro's \"uninstall\" removes this file.\n"
                       "pulse.cmd = [\n"
                       "    { cmd = \"load-module\" args = ")
        + spaString("module-null-sink " + PulseVirtualMicrophone::nullSinkArguments())
        + " flags = [ \"nofail\" ] }\n"
          "    { cmd = \"load-module\" args = "
        + spaString("module-remap-source " + PulseVirtualMicrophone::remapSourceArguments())
        + " flags = [ \"nofail\" ] }\n"
          "]\n";
}

std::string PulseVirtualMicDropIn::pulseContent()
{
    // The .nofail directive keeps PulseAudio starting even when a following load-module fails.
    return "# Vendrel Remote Mic, the virtual microphone of Tovaro: made by the sound server at each\n"
           "# start. Tovaro's \"uninstall\" removes this file.\n"
           ".nofail\n"
           "load-module module-null-sink "
        + PulseVirtualMicrophone::nullSinkArguments()
        + "\n"
          "load-module module-remap-source "
        + PulseVirtualMicrophone::remapSourceArguments() + "\n";
}

std::string PulseVirtualMicDropIn::includeLine() const
{
    // install and uninstall compare whole lines with this exact text. A line with other spacing or
    // another spelling of the path is not recognised.
    return ".include " + pulseFile().string();
}

std::string PulseVirtualMicDropIn::madeDefaultPa() const
{
    // The system default.pa is included first because PulseAudio reads the user's file in place of
    // the system's. installPulseAudio appends the include line after this text.
    return std::string(madeMarker) + " The system's set-up, then the virtual microphone.\n.include "
        + places_.systemDefaultPa.string() + "\n";
}

bool PulseVirtualMicDropIn::isInstalled() const
{
    // Either file counts, so a drop-in written under one server still shows as installed under the
    // other.
    return fileExists(pipeWireFile()) || fileExists(pulseFile());
}

void PulseVirtualMicDropIn::install(Completion completion)
{
    std::string message;
    // Without an isPipeWire callback, the PulseAudio layout is used.
    const bool pipeWire = isPipeWire_ && isPipeWire_();
    const bool success = pipeWire ? write(pipeWireFile(), pipeWireContent(), message) : installPulseAudio(message);
    finish(std::move(completion), success, std::move(message));
}

bool PulseVirtualMicDropIn::installPulseAudio(std::string& message) const
{
    // The module file is written first. When that fails, default.pa is not touched.
    if (!write(pulseFile(), pulseContent(), message)) return false;
    std::error_code error;
    auto current = files::read(pulseDefaultPa(), &error);
    // A missing default.pa is expected and leads to the made one below. Any other read error stops
    // here, with pulseFile already written.
    if (!current && error != std::errc::no_such_file_or_directory) {
        message = pulseDefaultPa().string() + ": " + error.message();
        return false;
    }
    std::string content = current ? *current : madeDefaultPa();
    std::istringstream lines(content);
    for (std::string line; std::getline(lines, line);) {
        // When the include line is already there, default.pa is left as it is, so a repeated
        // install only rewrites pulseFile.
        if (line == includeLine()) return true;
    }
    // A last line without a newline gets one, so the include starts its own line. For example,
    // "load-module x" becomes "load-module x\n" followed by the include line and "\n".
    if (!content.empty() && content.back() != '\n') content += '\n';
    content += includeLine() + "\n";
    return write(pulseDefaultPa(), content, message);
}

void PulseVirtualMicDropIn::uninstall(Completion completion)
{
    std::string message;
    bool success = true;
    // The PipeWire file is removed whatever server runs now, since it may have been written under
    // the other one.
    if (fileExists(pipeWireFile())) success = removeFile(pipeWireFile(), message);
    // uninstallPulseAudio is the left operand, so it runs even after the PipeWire removal failed.
    // A later failure replaces the earlier message.
    success = uninstallPulseAudio(message) && success;
    finish(std::move(completion), success, std::move(message));
}

bool PulseVirtualMicDropIn::uninstallPulseAudio(std::string& message) const
{
    std::error_code error;
    // When default.pa cannot be read, it is left alone and only pulseFile is removed.
    if (auto current = files::read(pulseDefaultPa(), &error)) {
        std::string kept;
        std::istringstream lines(*current);
        for (std::string line; std::getline(lines, line);) {
            // Every other line is kept with a newline added. A file whose last line lacked one
            // therefore differs from kept and is rewritten.
            if (line != includeLine()) kept += line + "\n";
        }
        // default.pa is deleted only when what remains equals the made file exactly. A file with
        // any other content is rewritten without the include line, and only when something
        // changed.
        if (kept == madeDefaultPa()) {
            if (!removeFile(pulseDefaultPa(), message)) return false;
        } else if (kept != *current && !write(pulseDefaultPa(), kept, message)) {
            return false;
        }
    }
    // A pulseFile that is already absent counts as success.
    return !fileExists(pulseFile()) || removeFile(pulseFile(), message);
}

void PulseVirtualMicDropIn::finish(Completion completion, bool success, std::string message)
{
    // The completion and message are moved into the posted task. A null completion is allowed, and
    // then nothing is called.
    queue_.post([completion = std::move(completion), success, message = std::move(message)] {
        if (completion) completion(success, message);
    });
}

} // namespace tovaro
