/*
 * Turns voice-monitor callbacks and mapped actions into microphone sessions over shared state: the
 * streaming flag in the view model, the hands-free flag with its start times, the idle tracker and
 * four timers. A push-to-talk stream decodes each packet into the bridge, and its end schedules a
 * drain that stops the bridge and may put the default input back. A hands-free session starts in
 * beginHostHandsFreeMic, which arms a keep-alive and a watchdog; the watchdog either ends the
 * session through stopMicBridgeSession or re-opens a segment. Delayed work goes through later or
 * life_.guard and re-checks the flags when it runs.
 */
#include "app/MicSessionCoordinator.h"

#include "app/DefaultInputSwitcher.h"
#include "app/MicSessionTexts.h"
#include "core/Hex.h"
#include "model/AppConfig.h"
#include "model/MappedAction.h"
#include "ui/RemoteBarViewModel.h"
#include "voice/ATVVADPCMDecoder.h"
#include "voice/ATVVVoiceMonitor.h"
#include "voice/VirtualMicAudioBridge.h"

#include <algorithm>

namespace tovaro {

namespace texts = micSessionTexts;

namespace {

const std::string voiceCode = "voice";
constexpr uint16_t escapeKeyCode = 53;

bool isPlainEscape(const MappedAction& action)
{
    // Escape with any valid modifier is not plain, so it falls through to the ordinary path in
    // coordinateTrigger.
    return action.kind == ActionKind::keyCombo && action.keyCode == escapeKeyCode && action.validModifiers().empty();
}

bool isFnAction(const MappedAction& action)
{
    const std::string fn(rawValue(ModifierName::fn));
    if (action.kind == ActionKind::modifierChord) {
        const auto& modifiers = action.modifiers;
        // A chord with no modifier list does not count as fn.
        return modifiers && std::find(modifiers->begin(), modifiers->end(), fn) != modifiers->end();
    }
    return action.kind == ActionKind::modifierTap && action.modifier == fn;
}

} // namespace

MicSessionCoordinator::MicSessionCoordinator(MainQueue& queue, ATVVVoiceMonitor& monitor, VirtualMicAudioBridge& bridge,
    AudioSystem& audio, ATVVADPCMDecoder& decoder, RemoteBarViewModel& vm, DefaultInputSwitcher& inputs)
    : queue_(queue)
    , monitor_(monitor)
    , bridge_(bridge)
    , router_(audio)
    , decoder_(decoder)
    , vm_(vm)
    , inputs_(inputs)
{
}

MicSessionCoordinator::~MicSessionCoordinator()
{
    // Cancelling stops the timers' pending work. The detached pause work from runAfterSwitchDelay
    // is covered only by the lifetime guard.
    micKeepAliveTimer_.cancel();
    micStopDrainTimer_.cancel();
    micWatchdogTimer_.cancel();
    segmentReopenTimer_.cancel();
}

// ---- Voice monitor events -------------------------------------------------------------------

void MicSessionCoordinator::handleStateChanged(ATVVConnectionState state)
{
    vm_.atvvState.set(state);
    // Any state other than ready ends the session, and no close message is sent to the remote.
    if (state != ATVVConnectionState::ready) stopMicBridgeSession(false);
    refreshStatusIcon();
}

void MicSessionCoordinator::handleCapabilities(const ATVVCapabilities& caps)
{
    // The preferred codec stays in use until an audio sync or audio start names another one.
    activeCodec_ = caps.preferredCodec();
    vm_.atvvCapsSummary.set(caps.summary());
    log(SignalChannel::atvv, texts::codeCapabilities, {}, texts::capabilitiesNegotiated, caps.summary());
}

void MicSessionCoordinator::handleAudioSync(ATVVCodec codec, uint16_t, int16_t predictor, uint8_t stepIndex)
{
    activeCodec_ = codec;
    decoder_.reset(predictor, stepIndex);
    // Before a stream the synced state is for the next audio start; during one it applies now.
    hasPendingAudioSync_ = !isMicStreaming();
}

void MicSessionCoordinator::handleAudioStart(uint8_t reason, ATVVCodec codec, uint8_t streamID, const Bytes& bytes)
{
    activeCodec_ = codec;
    // A sync that arrived before this start has already seeded the decoder. Only a start without
    // one resets the decoder to zero.
    packetsInCurrentStream_ = 0;
    if (!hasPendingAudioSync_) decoder_.reset(0, 0);
    hasPendingAudioSync_ = false;

    // A new stream cancels the previous stream's pending drain and input restore, so the bridge
    // keeps running and the input stays switched.
    micStopDrainTimer_.cancel();
    inputs_.cancelScheduledRestore();

    if (bridgeEnabled()) {
        // A press that ends a hands-free session must not pull the default input over again.
        const bool switched
            = !suppressNextVoiceKeyStop_ && inputs_.switchDefaultInputToVirtualMic(texts::reasonAudioStart);
        // If the bridge fails to open, only a switch made by this call is undone.
        if (bridge_.start()) {
            vm_.blackHoleDeviceName.set(bridge_.targetDeviceName());
            vm_.isMicStreaming.set(true);
            refreshStatusIcon();
        } else if (switched) {
            inputs_.restoreFallbackInputDevice(texts::reasonOpenFailed);
        }
    }

    // Reason 0 is logged as the reply to the host's open, and any other reason as a stream that
    // the remote opened.
    log(SignalChannel::atvv, texts::codeAudioStart, hex::format(bytes),
        reason != 0 ? texts::streamOpened : texts::hostMicReady,
        std::string(label(codec)) + std::string(texts::streamSeparator) + std::to_string(streamID));
}

void MicSessionCoordinator::handleAudioPacket(const Bytes& bytes)
{
    if (!bridgeEnabled()) return;
    // A packet that arrives after a drain stopped the bridge restarts it. If the bridge cannot
    // start, the packet is dropped.
    if (!bridge_.isRunning()) {
        if (!bridge_.start()) return;
        vm_.blackHoleDeviceName.set(bridge_.targetDeviceName());
    }
    const AppConfig& config = vm_.config.get();
    decoder_.highNibbleFirst = config.micHighNibbleFirst;
    const auto& caps = monitor_.capabilities();
    // Without capabilities, the decoder gets version 1.0 and frame size 0.
    const auto result
        = decoder_.decode(bytes, caps ? caps->version : ATVVVersion::v10, caps ? caps->frameSize : 0, config.micGain);
    bridge_.enqueueMono(result.samples, sampleRate(activeCodec_));

    packetsInCurrentStream_ += 1;
    lastAudioPacketAt_ = queue_.now();
    vm_.audioPacketCount.set(vm_.audioPacketCount.get() + 1);
    // The icon refreshes only when this packet turns streaming on, not on every packet.
    const bool started = vm_.isMicStreaming.set(true);
    // Exponential smoothing: the level is 0.55·rms + 0.45·previous, so a previous 0.2 and an rms
    // of 0.6 give 0.42. The DC offset moves slower, at 0.15 new against 0.85 old.
    vm_.micLevel.set(0.55f * result.rms + 0.45f * vm_.micLevel.get());
    vm_.micDCOffset.set(0.15f * result.dcOffset + 0.85f * vm_.micDCOffset.get());
    if (started) refreshStatusIcon();
}

void MicSessionCoordinator::handleAudioStop(uint8_t reason, const Bytes& bytes)
{
    // The packet count, press time and suppression flag are read and cleared first, so they apply
    // to this stop only.
    const int packets = packetsInCurrentStream_;
    // With no recorded press, 99 s is used, which is never a short tap.
    const double held = physicalVoicePressAt_ ? queue_.now() - *physicalVoicePressAt_ : 99.0;
    const bool suppressed = suppressNextVoiceKeyStop_;
    suppressNextVoiceKeyStop_ = false;
    physicalVoicePressAt_.reset();

    log(SignalChannel::atvv, texts::codeAudioStop, hex::format(bytes), texts::streamEnded,
        std::string(texts::stopReasonPrefix) + std::to_string(reason) + std::string(texts::stopPacketsPrefix)
            + std::to_string(packets) + std::string(texts::stopPacketsSuffix));

    // Held 1.5 s with 0 packets is short, held 1.5 s with 10 packets is not, and held 0.5 s is
    // short with any count.
    const bool shortTap = (packets == 0 && held <= shortTapWithoutPackets) || held < shortTapAlways;
    const AppConfig& config = vm_.config.get();
    // The return skips the drain, so the bridge stays up for the hands-free session just opened.
    if (!suppressed && config.micBridgeEnabled && config.micAutoHandsFree && !hostMicActive_ && shortTap) {
        beginHostHandsFreeMic(texts::reasonShortTap, true);
        return;
    }
    // During a hands-free session a stop from the remote changes nothing: the keep-alive and the
    // watchdog take care of it.
    if (!hostMicActive_) scheduleAudioBridgeDrain();
}

void MicSessionCoordinator::handleVoicePressed(const Bytes& bytes)
{
    const std::string rawHex = hex::format(bytes);
    // A press during a hands-free session ends it. The press still reaches button handling at
    // once, and the remote's following stop is marked so it opens nothing.
    if (hostMicActive_) {
        suppressNextVoiceKeyStop_ = true;
        if (handleButtonDown) handleButtonDown(voiceCode, rawHex, SignalChannel::atvv);
        stopMicBridgeSession(true);
        return;
    }
    suppressNextVoiceKeyStop_ = false;
    // This time is measured in handleAudioStop to tell a short tap.
    physicalVoicePressAt_ = queue_.now();
    if (bridgeEnabled()) {
        const bool switched = inputs_.switchDefaultInputToVirtualMic(texts::reasonVoiceKey);
        if (bridge_.start()) {
            vm_.blackHoleDeviceName.set(bridge_.targetDeviceName());
        } else if (switched) {
            inputs_.restoreFallbackInputDevice(texts::reasonOpenFailed);
        }
    }
    // The recording application should see the new default input before the key's action fires.
    runAfterSwitchDelay([this, rawHex] {
        if (handleButtonDown) handleButtonDown(voiceCode, rawHex, SignalChannel::atvv);
    });
}

void MicSessionCoordinator::handleVoiceReleased(const Bytes& bytes)
{
    if (handleButtonUp) handleButtonUp(voiceCode, hex::format(bytes), SignalChannel::atvv);
}

// ---- Sessions ---------------------------------------------------------------------------------

void MicSessionCoordinator::beginHostHandsFreeMic(std::string_view reason, bool autoTrackInputClient)
{
    // Without a ready remote, nothing changes and nothing is logged.
    if (monitor_.state() != ATVVConnectionState::ready) return;
    const bool switched = inputs_.switchDefaultInputToVirtualMic(reason);
    if (!bridge_.start()) {
        if (switched) inputs_.restoreFallbackInputDevice(texts::reasonOpenFailed);
        vm_.blackHoleDeviceName.set(std::nullopt);
        log(SignalChannel::atvv, texts::codeMic, {}, texts::openFailed, std::string(texts::openFailedHint), true);
        return;
    }
    const auto deviceName = bridge_.targetDeviceName();
    vm_.blackHoleDeviceName.set(deviceName);
    micStopDrainTimer_.cancel();
    hostMicActive_ = true;
    vm_.isHandsFreeMicActive.set(true);
    vm_.isMicStreaming.set(true);

    const double now = queue_.now();
    // A call during a running session keeps the original start, so the five-minute cap counts from
    // the first open. The segment start and the packet time always restart.
    if (!hostMicSessionStartedAt_) hostMicSessionStartedAt_ = now;
    hostMicSegmentStartedAt_ = now;
    lastAudioPacketAt_ = now;

    // The single update result is ignored because it cannot stop anything. An active client only
    // sets sawActiveClient, which skips the never-opened countdown. An idle answer compares now
    // with itself (0 < 12). An unknown answer returns at once.
    micInputIdleTracker_.begin(now, autoTrackInputClient);
    micInputIdleTracker_.update(router_.hasExternalRunningInputClient(), now);

    // The new stream decodes from a zero state, and no earlier sync may override it.
    decoder_.reset(0, 0);
    hasPendingAudioSync_ = false;
    monitor_.sendMicOpen();
    refreshStatusIcon();

    const std::string name = deviceName.value_or(std::string(texts::defaultVirtualMicName));
    vm_.lastSignalText.set(std::string(texts::handsFreeStatusPrefix) + name);
    log(SignalChannel::atvv, texts::codeMic, std::string(texts::handsFreeRawHex), reason,
        std::string(texts::outputTo) + name);

    micKeepAliveTimer_.cancel();
    // The first extend goes out 10 s after the open. The flag check keeps a tick queued after the
    // session ended from sending anything.
    micKeepAliveTimer_ = queue_.every(keepAliveInterval, keepAliveInterval, life_.guard([this] {
        if (hostMicActive_) monitor_.sendMicExtend();
    }));
    micWatchdogTimer_.cancel();
    micWatchdogTimer_ = queue_.every(watchdogInterval, watchdogInterval, life_.guard([this] { tickMicWatchdog(); }));
}

void MicSessionCoordinator::tickMicWatchdog()
{
    if (!hostMicActive_) return;
    const double now = queue_.now();

    // Checks run in order: idle tracker, then five-minute cap, then segment restart. The first one
    // that fires ends the tick.
    if (auto reason = micInputIdleTracker_.update(router_.hasExternalRunningInputClient(), now)) {
        vm_.lastSignalText.set(std::string(texts::micAutoStopped));
        if (*reason == MicIdleStopReason::clientStopped) {
            log(SignalChannel::system, texts::codeMic, {}, texts::clientStoppedEvent,
                std::string(texts::clientStoppedSummary));
        } else {
            log(SignalChannel::system, texts::codeMic, {}, texts::neverOpenedEvent,
                std::string(texts::neverOpenedSummary));
        }
        stopMicBridgeSession(true);
        return;
    }

    // Started at 100 and ticking at 400 gives 300 ≥ 300, so the session stops.
    if (hostMicSessionStartedAt_ && now - *hostMicSessionStartedAt_ >= sessionCap) {
        log(SignalChannel::atvv, texts::codeMic, {}, texts::autoStop, std::string(texts::fiveMinuteCap));
        stopMicBridgeSession(true);
        return;
    }

    // Short-packet firmware cuts every stream after 60 s; a fresh segment keeps the session going.
    if (!vm_.deviceInfo->isKnownShortPacketBatch()) return;
    // A segment restarts at 54 s of age, or from 5 s of age with more than 2.2 s since the last
    // packet. Started at 0, last packet at 7.0, tick at 9.5: the gap of 2.5 restarts it.
    const double segmentAge = hostMicSegmentStartedAt_ ? now - *hostMicSegmentStartedAt_ : 0.0;
    const bool stalled
        = segmentAge >= segmentGapMinimumAge && lastAudioPacketAt_ && now - *lastAudioPacketAt_ > segmentGapLimit;
    if (segmentAge >= segmentLimit || stalled) {
        // Both times move to now, so the following ticks do not restart again before the new
        // segment delivers.
        hostMicSegmentStartedAt_ = now;
        lastAudioPacketAt_ = now;
        log(SignalChannel::atvv, texts::codeSegmentRestart, std::string(texts::segmentRestartRawHex),
            texts::segmentRestart, std::string(texts::segmentRestartSummary));
        monitor_.sendMicClose();
        // Only the latest re-open stays pending, 0.12 s after the close.
        segmentReopenTimer_.cancel();
        segmentReopenTimer_ = later(segmentReopenDelay, [this] { reopenSegment(); });
    }
}

void MicSessionCoordinator::reopenSegment()
{
    // The session may have ended during the pause. The decoder starts from zero for the new
    // stream.
    if (!hostMicActive_) return;
    decoder_.reset(0, 0);
    monitor_.sendMicOpen();
}

void MicSessionCoordinator::stopMicBridgeSession(bool sendClose)
{
    micKeepAliveTimer_.cancel();
    micWatchdogTimer_.cancel();
    // A segment re-open still waiting belongs to the session that ends here, not to a later one.
    segmentReopenTimer_.cancel();
    // This is read before the flag is cleared, so a close is sent only when a session or stream
    // was open.
    const bool wasOpen = hostMicActive_ || isMicStreaming();
    // The press that opened a stream stopped here is over: the remote's stop that follows the
    // close is no short tap that would open the microphone again.
    physicalVoicePressAt_.reset();
    hostMicActive_ = false;
    hostMicSessionStartedAt_.reset();
    hostMicSegmentStartedAt_.reset();
    micInputIdleTracker_.reset();
    vm_.isHandsFreeMicActive.set(false);
    if (sendClose && wasOpen) monitor_.sendMicClose();
    // The drain runs even when nothing was open. It clears the streaming flag and level, and it
    // may schedule the input restore.
    scheduleAudioBridgeDrain();
}

void MicSessionCoordinator::scheduleAudioBridgeDrain()
{
    micStopDrainTimer_.cancel();
    // Streaming reads false at once, so the drain's own check and the restore condition see the
    // microphone closed.
    vm_.isMicStreaming.set(false);
    vm_.micLevel.set(0.0f);
    refreshStatusIcon();

    // What is still queued has played by then; a new stream in between keeps the bridge running.
    micStopDrainTimer_ = later(drainDelay, [this] {
        // Runs 0.35 s later. It stops the bridge only if no session or stream started meanwhile.
        if (!hostMicActive_ && !isMicStreaming()) bridge_.stop();
    });

    inputs_.cancelScheduledRestore();
    if (inputs_.didSwitchDefaultInputToVirtualMic() && vm_.config->autoSwitchDefaultInput) {
        // The restore is scheduled only if this app switched the input and the configuration
        // allows it. It fires 0.9 s later and gives up if a session or stream is open by then.
        inputs_.scheduleRestore(restoreDelay, texts::reasonStreamEnded,
            life_.guard([this] { return !hostMicActive_ && !isMicStreaming(); }));
    }
}

// ---- Actions ----------------------------------------------------------------------------------

void MicSessionCoordinator::coordinateTrigger(
    const MappedAction& action, std::string_view code, std::function<void()> perform)
{
    // run captures perform by reference and runs within this call. The fn branch instead moves
    // perform into runAfterSwitchDelay, where it may run later.
    auto run = [&perform] {
        if (perform) perform();
    };
    // The voice key's microphone work happens in handleVoicePressed, so here its action only runs.
    if (code == voiceCode) {
        run();
        return;
    }
    if (isPlainEscape(action)) {
        run();
        // A switch without any stream also counts, so the drain's restore puts the default input
        // back.
        if (hostMicActive_ || isMicStreaming() || inputs_.didSwitchDefaultInputToVirtualMic()) {
            stopMicBridgeSession(true);
        }
        return;
    }
    if (isFnAction(action) && bridgeEnabled() && monitor_.state() == ATVVConnectionState::ready) {
        // With the microphone closed, fn opens a tracked session and delays the action past the
        // input switch. With it open, fn runs the action and then closes the session.
        if (!hostMicActive_ && !isMicStreaming()) {
            beginHostHandsFreeMic(texts::reasonShortcut, true);
            runAfterSwitchDelay(std::move(perform));
        } else {
            run();
            stopMicBridgeSession(true);
        }
        return;
    }
    run();
}

void MicSessionCoordinator::toggleManualMic()
{
    if (isMicStreaming() || hostMicActive_) {
        stopMicBridgeSession(true);
        vm_.lastSignalText.set(std::string(texts::micStopped));
        return;
    }
    // Manual sessions leave the idle tracker disabled, so only the cap, a press or a request ends
    // them.
    beginHostHandsFreeMic(texts::reasonManual, false);
}

void MicSessionCoordinator::applyLaunchRules()
{
    applyDecoderFlag();
    inputs_.applyLaunchRule();
}

void MicSessionCoordinator::applyConfiguration(ConfigurationChange change)
{
    applyDecoderFlag();
    // Only an edit ends a session when the bridge is off. A reset or an import leaves it running.
    if (change == ConfigurationChange::edited && !bridgeEnabled()) stopMicBridgeSession(true);
    std::string_view reason = texts::reasonConfigChanged;
    if (change == ConfigurationChange::reset) reason = texts::reasonResetDefaults;
    if (change == ConfigurationChange::imported) reason = texts::reasonImported;
    inputs_.applyConfigurationRule(reason, !hostMicActive_ && !isMicStreaming());
}

void MicSessionCoordinator::shutdown()
{
    // Order: cancel any pending restore, close and drain the session, then apply the termination
    // restore.
    inputs_.cancelScheduledRestore();
    stopMicBridgeSession(true);
    inputs_.restoreAtTermination();
}

// ---- Helpers ----------------------------------------------------------------------------------

void MicSessionCoordinator::applyDecoderFlag()
{
    decoder_.highNibbleFirst = vm_.config->micHighNibbleFirst;
}

bool MicSessionCoordinator::bridgeEnabled() const
{
    return vm_.config->micBridgeEnabled;
}

bool MicSessionCoordinator::isMicStreaming() const
{
    return vm_.isMicStreaming.get();
}

std::optional<double> MicSessionCoordinator::delayAfterSwitch() const
{
    const auto& switchedAt = inputs_.lastSwitchedToVirtualMicAt();
    if (!switchedAt) return std::nullopt;
    // The pause is 25 ms minus the time since the switch. A switch 10 ms ago leaves 15 ms, and 1
    // ms or less runs the work at once.
    const double remaining = keyAfterSwitchDelay - (queue_.now() - *switchedAt);
    if (remaining > 0.001) return remaining;
    return std::nullopt;
}

void MicSessionCoordinator::runAfterSwitchDelay(std::function<void()> work)
{
    if (!work) return;
    if (auto delay = delayAfterSwitch()) {
        // The key's action must run even if the session ends meanwhile, as it would without the pause.
        later(*delay, std::move(work)).detach();
    } else {
        work();
    }
}

void MicSessionCoordinator::refreshStatusIcon()
{
    if (updateStatusIcon) updateStatusIcon();
}

void MicSessionCoordinator::log(SignalChannel channel, std::string_view code, std::string rawHex,
    std::string_view event, std::string summary, bool warning)
{
    vm_.appendLog(vm_.makeLogEntry(
        channel, std::string(code), std::move(rawHex), std::string(event), std::move(summary), warning));
}

Timer MicSessionCoordinator::later(double seconds, std::function<void()> work)
{
    // The Timer returned can be cancelled, and detaching it leaves the work scheduled.
    return queue_.after(seconds, life_.guard(std::move(work)));
}

} // namespace tovaro
