/*
 * Builds the microphone side from shared parts and ties the mic session, input switcher and driver
 * installer to each other and to the voice monitor, view model and router. The constructor links
 * the members to one another with plain captures of this. wireCallbacks installs handlers on the
 * outside objects, each wrapped by life_, so none runs after this object is gone.
 */
#include "app/VoiceCoordination.h"

#include "app/ButtonRouter.h"
#include "ui/RemoteBarViewModel.h"
#include "voice/ATVVVoiceMonitor.h"

namespace tovaro {

// mic_ receives inputs_, so inputs_ must stay declared, and hence built, before mic_.
VoiceCoordination::VoiceCoordination(const Parts& parts, std::function<void()> updateStatusIcon)
    : monitor_(parts.monitor)
    , vm_(parts.vm)
    , router_(parts.router)
    , inputs_(parts.queue, parts.audioSystem, parts.vm)
    , mic_(parts.queue, parts.monitor, parts.bridge, parts.audioSystem, parts.decoder, parts.vm, inputs_)
    , installer_(parts.queue, parts.privilegedShell, parts.vm, parts.bundlePath)
{
    mic_.updateStatusIcon = std::move(updateStatusIcon);
    // Button events seen by the mic session are passed to the router unchanged.
    mic_.handleButtonDown = [this](const std::string& code, const std::string& rawHex, SignalChannel channel) {
        router_.handleButtonDown(code, rawHex, channel);
    };
    mic_.handleButtonUp = [this](const std::string& code, const std::string& rawHex, SignalChannel channel) {
        router_.handleButtonUp(code, rawHex, channel);
    };
    // Only when an installation is given; otherwise the installer keeps its null installation and
    // uses the privileged shell.
    if (VirtualMicInstallation* installation = parts.virtualMicInstallation) {
        installer_.setInstallation(installation);
        inputs_.setInstallation(installation);
    }
    // These capture this without a guard; they are stored in installer_, a member that is
    // destroyed with this object.
    installer_.stopMicBridgeSession = [this](bool sendClose) { mic_.stopMicBridgeSession(sendClose); };
    installer_.refreshAudioInputState = [this] { inputs_.refreshAudioInputState(); };
}

VoiceCoordination::~VoiceCoordination()
{
    // Handlers stored in the monitor, the view model and the router stop here, before the parts
    // they call are destroyed.
    life_.end();
}

void VoiceCoordination::wireCallbacks()
{
    // onControlPacket stays unset.
    monitor_.onStateChanged = life_.guard([this](ATVVConnectionState state) { mic_.handleStateChanged(state); });
    monitor_.onCapabilities = life_.guard([this](const ATVVCapabilities& caps) { mic_.handleCapabilities(caps); });
    monitor_.onAudioSync = life_.guard([this](ATVVCodec codec, uint16_t sequence, int16_t predictor, uint8_t step) {
        mic_.handleAudioSync(codec, sequence, predictor, step);
    });
    monitor_.onAudioStart
        = life_.guard([this](uint8_t reason, ATVVCodec codec, uint8_t streamID, const ATVVVoiceMonitor::Bytes& bytes) {
              mic_.handleAudioStart(reason, codec, streamID, bytes);
          });
    monitor_.onAudioStop = life_.guard(
        [this](uint8_t reason, const ATVVVoiceMonitor::Bytes& bytes) { mic_.handleAudioStop(reason, bytes); });
    monitor_.onAudioPacket
        = life_.guard([this](const ATVVVoiceMonitor::Bytes& bytes) { mic_.handleAudioPacket(bytes); });
    monitor_.onVoicePressed
        = life_.guard([this](const ATVVVoiceMonitor::Bytes& bytes) { mic_.handleVoicePressed(bytes); });
    monitor_.onVoiceReleased
        = life_.guard([this](const ATVVVoiceMonitor::Bytes& bytes) { mic_.handleVoiceReleased(bytes); });

    vm_.onToggleManualMic = life_.guard([this] { mic_.toggleManualMic(); });
    vm_.onInstallVirtualMicDriver = life_.guard([this] { installer_.installVirtualMicDriver(); });
    vm_.onUninstallVirtualMicDriver = life_.guard([this] { installer_.uninstallVirtualMicDriver(); });

    // The router hands each trigger to the mic session. The continuation holds a copy of the
    // request and a pointer to the router, and it runs perform only when mic_ calls it.
    router_.micSelection = life_.guard([this](const TriggerRequest& request) {
        mic_.coordinateTrigger(
            request.action, request.code, [router = &router_, request] { router->perform(request); });
    });
}

} // namespace tovaro
