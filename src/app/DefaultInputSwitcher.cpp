/*
 * Moves the system default input onto a loopback device while the microphone is open and back to a
 * real microphone later, keeping three pieces of state: whether this object made the switch, the
 * UID of the input it replaced, and when. switchDefaultInputToVirtualMic records them;
 * restoreFallbackInputDevice clears them through forgetSwitch once the default is on a real input,
 * and keeps them when setting fails so a later call retries. Each entry point re-lists inputs
 * through publishPhysicalList, which also refreshes the picker list. A delayed restore runs on a
 * main-queue timer that any switch, restore or new schedule cancels first.
 */
#include "app/DefaultInputSwitcher.h"

#include "app/MicSessionTexts.h"
#include "core/Text.h"
#include "platform/VirtualMicInstallation.h"
#include "ui/RemoteBarViewModel.h"
#include "voice/VirtualMicAudioBridge.h"

#include <system_error>

namespace tovaro {

namespace texts = micSessionTexts;

namespace {

// The device's name, or the given text when there is no device.
std::string nameOr(const std::optional<AudioInputDeviceOption>& device, std::string_view otherwise)
{
    return device ? device->name : std::string(otherwise);
}

} // namespace

DefaultInputSwitcher::DefaultInputSwitcher(
    MainQueue& queue, AudioSystem& audio, RemoteBarViewModel& vm, std::filesystem::path installedDriver)
    : queue_(queue)
    , audio_(audio)
    , router_(audio)
    , vm_(vm)
    , installedDriver_(std::move(installedDriver))
{
}

DefaultInputSwitcher::~DefaultInputSwitcher()
{
    // The timer's callback captures this, so it must not fire after destruction.
    restoreDefaultInputTimer_.cancel();
}

std::vector<AudioInputDeviceOption> DefaultInputSwitcher::publishPhysicalList()
{
    // Monitors stay in what is returned: one may be the default input to put back.
    auto devices = router_.listInputSources();
    std::vector<AudioInputDeviceOption> physical;
    for (const auto& device : devices) {
        if (!device.isBlackHole && !device.isMonitor) physical.push_back(device);
    }
    vm_.physicalInputDevices.set(std::move(physical));
    return devices;
}

bool DefaultInputSwitcher::switchDefaultInputToVirtualMic(std::string_view reason)
{
    // With automatic switching off, only the audio view is refreshed and no switch is reported.
    if (!vm_.config->autoSwitchDefaultInput) {
        refreshAudioInputState();
        return false;
    }
    // A pending delayed restore is cancelled first, so it cannot pull the default back off the
    // loopback device after this switch.
    cancelScheduledRestore();
    const auto devices = publishPhysicalList();
    const auto target = SystemAudioRouter::preferredLoopbackInputDevice(devices, router_.hints().loopback);
    const auto current = router_.defaultInputDevice();
    if (!target) {
        vm_.blackHoleDeviceName.set(std::nullopt);
        vm_.currentDefaultInputName.set(nameOr(current, texts::unknownDevice));
        return false;
    }
    vm_.blackHoleDeviceName.set(target->name);
    // Already on the target: marked as switched so quit still restores, but false because this
    // call changed nothing.
    if (current && current->uid == target->uid) {
        didSwitchDefaultInputToVirtualMic_ = true;
        vm_.currentDefaultInputName.set(target->name);
        return false;
    }
    // A loopback device as the current default is no microphone to return to: the saved one stays.
    if (current && !current->isBlackHole) savedPriorInputUID_ = current->uid;
    // On success the switch time comes from the queue's clock and the log row reads previous
    // device, arrow, target.
    if (router_.setDefaultInputDevice(target->uid)) {
        didSwitchDefaultInputToVirtualMic_ = true;
        lastSwitchedToVirtualMicAt_ = queue_.now();
        vm_.currentDefaultInputName.set(target->name);
        log(texts::codeSwitched, reason,
            nameOr(current, texts::previousDeviceUnknown) + std::string(texts::arrow) + target->name, false);
        return true;
    }
    // On failure the switched flag is left as it was and a warning row names the target.
    vm_.currentDefaultInputName.set(nameOr(current, texts::unknownDevice));
    log(texts::codeSwitchFailed, texts::switchFailed, std::string(texts::switchFailedPrefix) + target->name, true);
    return false;
}

void DefaultInputSwitcher::restoreFallbackInputDevice(std::string_view reason)
{
    cancelScheduledRestore();
    const auto devices = publishPhysicalList();
    const auto current = router_.defaultInputDevice();
    const auto fallback = SystemAudioRouter::resolveFallbackDevice(
        devices, vm_.config->fallbackInputDeviceName, savedPriorInputUID_, router_.hints().fallback);
    // With no fallback only the switched flag is cleared; the saved UID and switch time stay.
    if (!fallback) {
        vm_.currentDefaultInputName.set(nameOr(current, texts::unknownDevice));
        didSwitchDefaultInputToVirtualMic_ = false;
        return;
    }
    // Already on the fallback: nothing to set, the switch is forgotten.
    if (current && current->uid == fallback->uid) {
        vm_.currentDefaultInputName.set(fallback->name);
        forgetSwitch();
        return;
    }
    if (current && !current->isBlackHole) {
        // The user chose another real microphone meanwhile: that choice stands.
        vm_.currentDefaultInputName.set(current->name);
        forgetSwitch();
        return;
    }
    // Reached only when there is no current default or it is a loopback device.
    if (router_.setDefaultInputDevice(fallback->uid)) {
        vm_.currentDefaultInputName.set(fallback->name);
        forgetSwitch();
        log(texts::codeRestored, reason,
            nameOr(current, texts::previousVirtualMic) + std::string(texts::arrow) + fallback->name, false);
        return;
    }
    // The switch stays recorded, so the next stream end, the quit or the next launch tries again.
    vm_.currentDefaultInputName.set(nameOr(current, texts::unknownDevice));
}

void DefaultInputSwitcher::refreshAudioInputState()
{
    const auto devices = publishPhysicalList();
    vm_.currentDefaultInputName.set(nameOr(router_.defaultInputDevice(), texts::unknownDevice));
    std::optional<std::string> loopbackName;
    // The input list is asked first; when it has no loopback input, the bridge's own loopback
    // search supplies the name.
    if (auto device = SystemAudioRouter::preferredLoopbackInputDevice(devices, router_.hints().loopback)) {
        loopbackName = device->name;
    } else if (auto output = VirtualMicAudioBridge::findLoopbackDevice(audio_, router_.hints().loopback)) {
        loopbackName = output->name;
    }
    vm_.blackHoleDeviceName.set(loopbackName);
    std::error_code error;
    // The installation object answers when set; otherwise the driver path is checked, and a
    // filesystem error, held in error, reads as not installed.
    vm_.isVendrelDriverInstalled.set(
        installation_ ? installation_->isInstalled() : std::filesystem::exists(installedDriver_, error));
    // Active means the loopback name contains the marker text, ignoring case.
    vm_.isVendrelDriverActive.set(loopbackName && text::caseInsensitiveContains(*loopbackName, "Vendrel"));
}

void DefaultInputSwitcher::scheduleRestore(double seconds, std::string_view reason, std::function<bool()> stillIdle)
{
    cancelScheduledRestore();
    restoreDefaultInputTimer_
        = queue_.after(seconds, [this, reason = std::string(reason), stillIdle = std::move(stillIdle)] {
              // An empty stillIdle restores unconditionally.
              if (!stillIdle || stillIdle()) restoreFallbackInputDevice(reason);
          });
}

void DefaultInputSwitcher::cancelScheduledRestore()
{
    restoreDefaultInputTimer_.cancel();
    // A fresh Timer replaces the cancelled one, so isRestoreScheduled stops seeing it.
    restoreDefaultInputTimer_ = Timer();
}

void DefaultInputSwitcher::applyLaunchRule()
{
    auto found = VirtualMicAudioBridge::findLoopbackDevice(audio_, router_.hints().loopback);
    vm_.blackHoleDeviceName.set(found ? std::optional<std::string>(found->name) : std::nullopt);
    refreshAudioInputState();
    // The switched flag plays no part here; only the current default decides whether to restore.
    if (vm_.config->autoSwitchDefaultInput && isDefaultInputLoopback()) {
        restoreFallbackInputDevice(texts::reasonLaunch);
    }
}

void DefaultInputSwitcher::applyConfigurationRule(std::string_view reason, bool micIdle)
{
    // micIdle keeps an open session on the loopback device.
    if (vm_.config->autoSwitchDefaultInput && micIdle && isDefaultInputLoopback()) {
        restoreFallbackInputDevice(reason);
    }
    // Refreshed after any restore, so the view shows the outcome.
    refreshAudioInputState();
}

void DefaultInputSwitcher::restoreAtTermination()
{
    cancelScheduledRestore();
    // Restores only when this run made the switch.
    if (didSwitchDefaultInputToVirtualMic_) restoreFallbackInputDevice(texts::reasonQuit);
}

bool DefaultInputSwitcher::isDefaultInputLoopback() const
{
    auto current = router_.defaultInputDevice();
    return current && current->isBlackHole;
}

void DefaultInputSwitcher::forgetSwitch()
{
    didSwitchDefaultInputToVirtualMic_ = false;
    savedPriorInputUID_.reset();
    lastSwitchedToVirtualMicAt_.reset();
}

void DefaultInputSwitcher::log(std::string_view code, std::string_view event, std::string summary, bool warning)
{
    vm_.appendLog(vm_.makeLogEntry(
        SignalChannel::system, std::string(code), std::string(), std::string(event), std::move(summary), warning));
}

} // namespace tovaro
