#pragma once

#include "app/DefaultInputSwitcher.h"
#include "app/MicSessionCoordinator.h"
#include "app/VirtualMicDriverInstaller.h"
#include "core/Lifetime.h"

#include <filesystem>
#include <functional>

namespace tovaro {

class ATVVVoiceMonitor;
class AudioSystem;
class ButtonRouter;
class MainQueue;
class PrivilegedShell;
class RemoteBarViewModel;
class VirtualMicAudioBridge;
class VirtualMicInstallation;
struct ATVVADPCMDecoder;

// The microphone side of the application: the mic session, the default-input switching and the
// driver installation, joined to the voice monitor's callbacks, the view model's microphone and
// driver callbacks and the button router's microphone selection. The delegate creates it at
// launch, once the view model and the router exist, and calls the rules of its parts (launch,
// configuration, termination) at their places in its own sequences.
//
// Main queue only. Every handler it stores elsewhere does nothing once it is gone.
class VoiceCoordination {
public:
    // What the microphone side works with; everything must outlive this object.
    struct Parts {
        MainQueue& queue;
        ATVVVoiceMonitor& monitor;
        VirtualMicAudioBridge& bridge;
        AudioSystem& audioSystem;
        ATVVADPCMDecoder& decoder;
        RemoteBarViewModel& vm;
        ButtonRouter& router;
        // Absent where the platform has no privileged shell.
        PrivilegedShell* privilegedShell = nullptr;
        std::filesystem::path bundlePath;
        // Where the platform installs the virtual microphone at user level (Linux); absent on macOS.
        VirtualMicInstallation* virtualMicInstallation = nullptr;
    };

    // `updateStatusIcon` is the delegate's: the menu-bar icon shows whether the microphone is open.
    VoiceCoordination(const Parts& parts, std::function<void()> updateStatusIcon);
    ~VoiceCoordination();
    VoiceCoordination(const VoiceCoordination&) = delete;
    VoiceCoordination& operator=(const VoiceCoordination&) = delete;

    // Fills the voice monitor's callbacks, the view model's microphone and driver callbacks and
    // the router's microphone selection. The delegate calls it from its own wiring, so these too
    // are wired before any monitor starts.
    void wireCallbacks();

    DefaultInputSwitcher& inputs() { return inputs_; }
    MicSessionCoordinator& mic() { return mic_; }
    VirtualMicDriverInstaller& installer() { return installer_; }

private:
    ATVVVoiceMonitor& monitor_;
    RemoteBarViewModel& vm_;
    ButtonRouter& router_;
    DefaultInputSwitcher inputs_;
    MicSessionCoordinator mic_;
    VirtualMicDriverInstaller installer_;
    Lifetime life_;
};

} // namespace tovaro
