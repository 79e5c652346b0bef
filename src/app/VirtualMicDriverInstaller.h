#pragma once

#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "macos/app/HalDriverCommands.h"
#include "platform/PrivilegedShell.h"
#include "platform/VirtualMicInstallation.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tovaro {

class RemoteBarViewModel;

// Installs the virtual microphone's driver bundle, carried among the application's resources,
// into the system's HAL plug-in folder with administrator rights and restarts the audio daemon;
// and removes it again. The microphone bridge is always stopped first, so it never plays into a
// device that is being replaced. Only one install or uninstall runs at a time
// (`isInstallingVirtualMic` of the view model).
//
// Main queue only.
class VirtualMicDriverInstaller {
public:
    static constexpr std::string_view installedPath = halDriverCommands::installedPath;
    static constexpr std::string_view fallbackPackagePath
        = "/Applications/Tovaro.app/Contents/Resources/VendrelVirtualMic.driver";
    static constexpr std::string_view packageName = "VendrelVirtualMic.driver";
    static constexpr std::string_view packageExecutable = "Contents/MacOS/VendrelVirtualMic";

    // `bundlePath` is the application bundle (its resources hold the driver package) or, in a
    // build tree, the folder of the executable next to which the build assembles the package.
    // `shell` may be null where the platform has none: every run then fails. Everything given
    // must outlive this object.
    VirtualMicDriverInstaller(MainQueue& queue, PrivilegedShell* shell, RemoteBarViewModel& vm,
        std::filesystem::path bundlePath,
        std::filesystem::path fallbackPackage = std::filesystem::path(fallbackPackagePath));
    ~VirtualMicDriverInstaller();
    VirtualMicDriverInstaller(const VirtualMicDriverInstaller&) = delete;
    VirtualMicDriverInstaller& operator=(const VirtualMicDriverInstaller&) = delete;

    // Where the platform installs the virtual microphone at user level (Linux), installing and
    // removing go there instead of the privileged shell: nothing the running device depends on is
    // replaced, so the mic session keeps running. Null (macOS): the driver bundle. Must outlive
    // this object.
    void setInstallation(VirtualMicInstallation* installation) { installation_ = installation; }

    // Hooks the delegate fills: the mic session's stop and the audio page's refresh.
    std::function<void(bool sendClose)> stopMicBridgeSession;
    std::function<void()> refreshAudioInputState;

    void installVirtualMicDriver();
    void uninstallVirtualMicDriver();

    // The driver package to install: the bundled resource, else the fallback path, each only
    // when its executable is inside.
    std::optional<std::filesystem::path> virtualMicDriverURL() const;
    void runPrivilegedShell(const std::string& command, PrivilegedShell::Completion completion);

    // The path in single quotes for the shell, every "'" written as '\''.
    static std::string shellQuoted(std::string_view path);
    static std::string installCommand(const std::filesystem::path& package);
    static std::string uninstallCommand();

private:
    void finishInstall(bool success, const std::string& message);
    void finishUninstall(bool success, const std::string& message);
    void runUserLevel(bool install);
    void finishUserLevel(bool install, bool success, const std::string& message);
    void refreshLater(std::initializer_list<double> delays);
    void refreshNow();
    void logFailure(std::string_view event, const std::string& message);

    MainQueue& queue_;
    PrivilegedShell* shell_;
    RemoteBarViewModel& vm_;
    std::filesystem::path bundlePath_;
    std::filesystem::path fallbackPackage_;
    std::unique_ptr<PrivilegedShell> unavailable_; // used when no shell was given
    VirtualMicInstallation* installation_ = nullptr;
    Lifetime life_;
};

} // namespace tovaro
