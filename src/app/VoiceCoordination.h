#pragma once

#include "app/DefaultInputSwitcher.h"
#include "app/MicSessionCoordinator.h"
#include "app/VirtualMicDriverInstaller.h"

#include <memory>

namespace tovaro {

class AppDelegate;

// The microphone side of the application delegate: the mic session, the default-input switching
// and the driver installation, joined to the delegate through its voice hooks, the button
// router's microphone selection and the voice monitor's session callbacks. The delegate creates
// it at launch, once the view model exists, and fills nothing itself.
//
// Main queue only. Every handler it stores elsewhere does nothing once it is gone.
class VoiceCoordination {
public:
    // Fills the hooks of `delegate.voice` that are still empty; the delegate must be launched far enough to have its
    // view model and router, and must outlive this object.
    explicit VoiceCoordination(AppDelegate& delegate);
    ~VoiceCoordination();
    VoiceCoordination(const VoiceCoordination&) = delete;
    VoiceCoordination& operator=(const VoiceCoordination&) = delete;

    DefaultInputSwitcher& inputs() { return inputs_; }
    MicSessionCoordinator& mic() { return mic_; }
    VirtualMicDriverInstaller& installer() { return installer_; }

private:
    void wireCallbacks();

    AppDelegate& delegate_;
    DefaultInputSwitcher inputs_;
    MicSessionCoordinator mic_;
    VirtualMicDriverInstaller installer_;
    std::shared_ptr<char> life_ = std::make_shared<char>();
};

} // namespace tovaro
