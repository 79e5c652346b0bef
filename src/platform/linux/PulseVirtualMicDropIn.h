#pragma once

#include "platform/VirtualMicInstallation.h"

#include <filesystem>
#include <functional>
#include <string>

namespace tovaro {

class MainQueue;

// The user-level installation of the virtual microphone on Linux: a drop-in of the sound
// server's own configuration, in the user's configuration folder, that loads the two modules of
// PulseVirtualMicrophone at every start of the server. No administrator rights are needed.
//
//  - PipeWire: $XDG_CONFIG_HOME/pipewire/pipewire-pulse.conf.d/vendrel-remote-mic.conf, whose
//    pulse.cmd entries load the modules (failures do not stop the server).
//  - PulseAudio: $XDG_CONFIG_HOME/pulse/vendrel-remote-mic.pa, included from the user's
//    default.pa. PulseAudio reads the user's default.pa instead of the system's, so when there is
//    none, one is made that includes the system's first; an existing one gets one include line.
//
// Installing writes the file of the server that runs (`isPipeWire`); removing takes away both
// files and the include line, and the user's default.pa too when it was made here and holds
// nothing else. Main queue only.
class PulseVirtualMicDropIn final : public VirtualMicInstallation {
public:
    struct Places {
        std::filesystem::path configHome; // $XDG_CONFIG_HOME, or ~/.config
        std::filesystem::path systemDefaultPa = "/etc/pulse/default.pa";
    };

    PulseVirtualMicDropIn(MainQueue& queue, Places places, std::function<bool()> isPipeWire);

    // $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
    static std::filesystem::path defaultConfigHome();

    std::filesystem::path pipeWireFile() const;
    std::filesystem::path pulseFile() const;
    std::filesystem::path pulseDefaultPa() const;
    static std::string pipeWireContent();
    static std::string pulseContent();
    // The default.pa made here when the user had none.
    std::string madeDefaultPa() const;
    std::string includeLine() const;

    bool isInstalled() const override;
    void install(Completion completion) override;
    void uninstall(Completion completion) override;

private:
    bool installPulseAudio(std::string& error) const;
    bool uninstallPulseAudio(std::string& error) const;
    void finish(Completion completion, bool success, std::string message);

    MainQueue& queue_;
    Places places_;
    std::function<bool()> isPipeWire_;
};

} // namespace tovaro
