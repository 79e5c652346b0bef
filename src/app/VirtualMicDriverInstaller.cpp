/*
 * Installs or removes the virtual microphone, either through a privileged shell command or, when a
 * user-level installation is set, through that installation. Each outcome is reported as a log row
 * in the view model. Each run sets the view model's installing flag, which turns away new requests
 * until the matching finish method clears it. Completions are wrapped by the object's lifetime
 * guard, so one arriving after destruction does nothing. Every finish method ends with an
 * immediate audio-input refresh, and successful shell runs add delayed ones.
 */
#include "app/VirtualMicDriverInstaller.h"

#include "app/DriverInstallerTexts.h"
#include "macos/app/HalDriverCommands.h"
#include "platform/UnavailablePrivilegedShell.h"
#include "ui/RemoteBarViewModel.h"

#include <system_error>

namespace tovaro {

namespace texts = driverInstallerTexts;

namespace {

bool isPackage(const std::filesystem::path& package)
{
    // With an error_code, a file-system error (an unreadable folder, say) reads as "no package"
    // instead of throwing.
    std::error_code error;
    return std::filesystem::exists(package / VirtualMicDriverInstaller::packageExecutable, error);
}

} // namespace

VirtualMicDriverInstaller::VirtualMicDriverInstaller(MainQueue& queue, PrivilegedShell* shell, RemoteBarViewModel& vm,
    std::filesystem::path bundlePath, std::filesystem::path fallbackPackage)
    : queue_(queue)
    , shell_(shell)
    , vm_(vm)
    , bundlePath_(std::move(bundlePath))
    , fallbackPackage_(std::move(fallbackPackage))
{
    // With no shell given, an owned unavailable shell stands in, so runPrivilegedShell never needs
    // a null check.
    if (!shell_) {
        unavailable_ = std::make_unique<UnavailablePrivilegedShell>(queue_);
        shell_ = unavailable_.get();
    }
}

VirtualMicDriverInstaller::~VirtualMicDriverInstaller() = default;

std::string VirtualMicDriverInstaller::shellQuoted(std::string_view path)
{
    return halDriverCommands::shellQuoted(path);
}

std::string VirtualMicDriverInstaller::installCommand(const std::filesystem::path& package)
{
    return halDriverCommands::install(package);
}

std::string VirtualMicDriverInstaller::uninstallCommand()
{
    return halDriverCommands::uninstall();
}

std::optional<std::filesystem::path> VirtualMicDriverInstaller::virtualMicDriverURL() const
{
    // The bundle's resources, or the build tree's folder next to the executable.
    for (const auto& resource : {bundlePath_ / "Contents" / "Resources" / packageName, bundlePath_ / packageName}) {
        if (isPackage(resource)) return resource;
    }
    if (isPackage(fallbackPackage_)) return fallbackPackage_;
    return std::nullopt;
}

void VirtualMicDriverInstaller::installVirtualMicDriver()
{
    // A run in progress makes a second request return silently, with no log row.
    if (vm_.isInstallingVirtualMic.get()) return;
    // A user-level installation takes precedence: no package search and no bridge stop happen on
    // that path.
    if (installation_) return runUserLevel(true);
    const auto package = virtualMicDriverURL();
    if (!package) {
        vm_.appendLog(vm_.makeLogEntry(SignalChannel::system, std::string(texts::codeFailed), {},
            std::string(texts::packageMissing), std::string(texts::packageMissingSummary), true));
        return;
    }
    // The bridge is stopped, telling the remote to close, before the flag is set and the command
    // starts.
    if (stopMicBridgeSession) stopMicBridgeSession(true);
    vm_.isInstallingVirtualMic.set(true);
    runPrivilegedShell(installCommand(*package),
        life_.guard([this](bool success, const std::string& message) { finishInstall(success, message); }));
}

void VirtualMicDriverInstaller::uninstallVirtualMicDriver()
{
    if (vm_.isInstallingVirtualMic.get()) return;
    if (installation_) return runUserLevel(false);
    if (stopMicBridgeSession) stopMicBridgeSession(true);
    vm_.isInstallingVirtualMic.set(true);
    runPrivilegedShell(uninstallCommand(),
        life_.guard([this](bool success, const std::string& message) { finishUninstall(success, message); }));
}

void VirtualMicDriverInstaller::runPrivilegedShell(const std::string& command, PrivilegedShell::Completion completion)
{
    shell_->run(command, std::move(completion));
}

void VirtualMicDriverInstaller::finishInstall(bool success, const std::string& message)
{
    vm_.isInstallingVirtualMic.set(false);
    if (success) {
        vm_.appendLog(vm_.makeLogEntry(SignalChannel::system, std::string(texts::codeInstalled), {},
            std::string(texts::installed), std::string(texts::installedSummary), false));
        // The audio daemon needs a moment to publish the new device.
        refreshLater({0.5, 1.5, 3.0, 5.0});
    } else {
        logFailure(texts::installFailed, message);
    }
    refreshNow();
}

void VirtualMicDriverInstaller::finishUninstall(bool success, const std::string& message)
{
    vm_.isInstallingVirtualMic.set(false);
    if (success) {
        vm_.appendLog(vm_.makeLogEntry(SignalChannel::system, std::string(texts::codeRemoved), {},
            std::string(texts::removed), std::string(texts::removedSummary), false));
        // Uninstall uses one fewer delayed refresh, ending at 3 s.
        refreshLater({0.5, 1.5, 3.0});
    } else {
        logFailure(texts::uninstallFailed, message);
    }
    refreshNow();
}

void VirtualMicDriverInstaller::runUserLevel(bool install)
{
    vm_.isInstallingVirtualMic.set(true);
    auto completion = life_.guard(
        [this, install](bool success, const std::string& message) { finishUserLevel(install, success, message); });
    // Both installation calls get the same guarded completion, which records which direction ran.
    install ? installation_->install(completion) : installation_->uninstall(completion);
}

void VirtualMicDriverInstaller::finishUserLevel(bool install, bool success, const std::string& message)
{
    vm_.isInstallingVirtualMic.set(false);
    if (!success) {
        logFailure(install ? texts::installFailed : texts::uninstallFailed, message);
    } else if (install) {
        vm_.appendLog(vm_.makeLogEntry(SignalChannel::system, std::string(texts::codeInstalled), {},
            std::string(texts::installed), std::string(texts::userLevelInstalledSummary), false));
    } else {
        vm_.appendLog(vm_.makeLogEntry(SignalChannel::system, std::string(texts::codeRemoved), {},
            std::string(texts::removed), std::string(texts::userLevelRemovedSummary), false));
    }
    refreshNow();
}

void VirtualMicDriverInstaller::logFailure(std::string_view event, const std::string& message)
{
    // A cancelled password prompt is the user's choice, not a failure worth a row.
    if (message.find(texts::cancelledMarker) != std::string::npos) return;
    // An empty failure message is replaced by the not-authorized text, so the row always has a
    // detail.
    vm_.appendLog(vm_.makeLogEntry(SignalChannel::system, std::string(texts::codeFailed), {}, std::string(event),
        message.empty() ? std::string(texts::notAuthorized) : message, true));
}

void VirtualMicDriverInstaller::refreshLater(std::initializer_list<double> delays)
{
    // Each refresh is harmless on its own and none is ever withdrawn.
    for (double delay : delays) queue_.after(delay, life_.guard([this] { refreshNow(); })).detach();
}

void VirtualMicDriverInstaller::refreshNow()
{
    // Unset hook: the refresh is skipped.
    if (refreshAudioInputState) refreshAudioInputState();
}

} // namespace tovaro
