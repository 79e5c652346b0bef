#include "app/VoiceCoordination.h"

#include "app/AppDelegate.h"
#include "app/ButtonRouter.h"
#include "ui/RemoteBarViewModel.h"

namespace tovaro {

namespace {

// A handler that runs `body` only while the owner of `life` exists.
template <typename Body> auto weakly(const std::shared_ptr<char>& life, Body body)
{
    return [alive = std::weak_ptr<char>(life), body = std::move(body)](auto&&... args) {
        if (alive.expired()) return;
        body(std::forward<decltype(args)>(args)...);
    };
}

} // namespace

VoiceCoordination::VoiceCoordination(AppDelegate& delegate)
    : delegate_(delegate)
    , inputs_(delegate.environment().mainQueue, delegate.environment().audioHardware, *delegate.vm())
    , mic_(delegate.environment().mainQueue, delegate.atvvMonitor(), delegate.audioBridge(),
          delegate.environment().audioHardware, delegate.adpcmDecoder(), *delegate.vm(), inputs_)
    , installer_(delegate.environment().mainQueue, delegate.environment().privilegedShell, *delegate.vm(),
          delegate.environment().bundlePath)
{
    // A hook the owner set before launch (a test standing in for the microphone side) is kept.
    VoiceHooks& hooks = delegate.voice;
    auto fill = [](auto& hook, auto handler) {
        if (!hook) hook = std::move(handler);
    };
    fill(hooks.refreshAudioInputState, weakly(life_, [this] { inputs_.refreshAudioInputState(); }));
    fill(hooks.stopMicBridgeSession, weakly(life_, [this](bool sendClose) { mic_.stopMicBridgeSession(sendClose); }));
    fill(hooks.restoreFallbackInputDevice,
        weakly(life_, [this](const std::string& reason) { inputs_.restoreFallbackInputDevice(reason); }));
    fill(hooks.isHostMicActive,
        [this, alive = std::weak_ptr<char>(life_)] { return !alive.expired() && mic_.hostMicActive(); });
    fill(hooks.didSwitchDefaultInput, [this, alive = std::weak_ptr<char>(life_)] {
        return !alive.expired() && inputs_.didSwitchDefaultInputToBlackHole();
    });
    fill(hooks.cancelRestoreDefaultInputTimer, weakly(life_, [this] { inputs_.cancelScheduledRestore(); }));
    fill(hooks.wireVoiceCallbacks, weakly(life_, [this] { wireCallbacks(); }));

    mic_.updateStatusIcon = [this] { delegate_.updateStatusIcon(); };
    mic_.handleButtonDown = [this](const std::string& code, const std::string& rawHex, SignalChannel channel) {
        if (auto* router = delegate_.router()) router->handleButtonDown(code, rawHex, channel);
    };
    mic_.handleButtonUp = [this](const std::string& code, const std::string& rawHex, SignalChannel channel) {
        if (auto* router = delegate_.router()) router->handleButtonUp(code, rawHex, channel);
    };
    if (VirtualMicInstallation* installation = delegate.environment().virtualMicInstallation) {
        installer_.setInstallation(installation);
        inputs_.setInstallation(installation);
    }
    installer_.stopMicBridgeSession = [this](bool sendClose) { mic_.stopMicBridgeSession(sendClose); };
    installer_.refreshAudioInputState = [this] { inputs_.refreshAudioInputState(); };
}

VoiceCoordination::~VoiceCoordination()
{
    // Handlers stored in the monitor, the view model and the router stop here.
    life_.reset();
}

void VoiceCoordination::wireCallbacks()
{
    ATVVVoiceMonitor& monitor = delegate_.atvvMonitor();
    // onStateChanged is the delegate's own; onControlPacket stays unset.
    monitor.onCapabilities = weakly(life_, [this](const ATVVCapabilities& caps) { mic_.handleCapabilities(caps); });
    monitor.onAudioSync = weakly(life_, [this](ATVVCodec codec, uint16_t sequence, int16_t predictor, uint8_t step) {
        mic_.handleAudioSync(codec, sequence, predictor, step);
    });
    monitor.onAudioStart = weakly(
        life_, [this](uint8_t reason, ATVVCodec codec, uint8_t streamID, const ATVVVoiceMonitor::Bytes& bytes) {
            mic_.handleAudioStart(reason, codec, streamID, bytes);
        });
    monitor.onAudioStop = weakly(
        life_, [this](uint8_t reason, const ATVVVoiceMonitor::Bytes& bytes) { mic_.handleAudioStop(reason, bytes); });
    monitor.onAudioPacket
        = weakly(life_, [this](const ATVVVoiceMonitor::Bytes& bytes) { mic_.handleAudioPacket(bytes); });
    monitor.onVoicePressed
        = weakly(life_, [this](const ATVVVoiceMonitor::Bytes& bytes) { mic_.handleVoicePressed(bytes); });
    monitor.onVoiceReleased
        = weakly(life_, [this](const ATVVVoiceMonitor::Bytes& bytes) { mic_.handleVoiceReleased(bytes); });

    RemoteBarViewModel& vm = *delegate_.vm();
    vm.onToggleManualMic = weakly(life_, [this] { mic_.toggleManualMic(); });
    vm.onInstallVirtualMicDriver = weakly(life_, [this] { installer_.installVirtualMicDriver(); });
    vm.onUninstallVirtualMicDriver = weakly(life_, [this] { installer_.uninstallVirtualMicDriver(); });

    if (auto* router = delegate_.router()) {
        router->micSelection = weakly(life_, [this, router](const TriggerRequest& request) {
            mic_.coordinateTrigger(request.action, request.code, [router, request] { router->perform(request); });
        });
    }
}

} // namespace tovaro
