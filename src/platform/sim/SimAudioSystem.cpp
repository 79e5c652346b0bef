/*
 * Simulates the platform audio system. It keeps the devices in insertion order under increasing
 * ids and tracks the default input, with a history of its changes. It also keeps a process list
 * for recording reports, call logs, injected failures and the open playback streams. Streams and
 * output units report each rendered buffer to played, which records how far each device has played
 * and, if asked, sums the audio per channel. playedOutput and loopbackInput read that audio back.
 * Time comes from the main queue relative to construction, or, with no queue, from the furthest
 * pump call.
 */
#include "platform/sim/SimAudioSystem.h"

#include "platform/sim/SimPlaybackStream.h"

#include <algorithm>
#include <cmath>

namespace tovaro {

namespace {

std::string rateText(double rate)
{
    // Trims std::to_string's six decimals for the log, so 48000 becomes "48000" and 22050.5
    // becomes "22050.5".
    std::string text = std::to_string(rate);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

} // namespace

SimAudioSystem::SimAudioSystem(MainQueue* queue)
    : queue_(queue)
    , epoch_(queue ? queue->now() : 0)
{
    // The application itself is registered as a process, so that recordings() can leave it out.
    addProcess(applicationProcessId, "com.vendrel.remote");
}

SimAudioSystem::~SimAudioSystem()
{
    // The streams are not owned here; each is halted and detached so that none keeps rendering
    // into, or calling back to, a destroyed system.
    for (SimPlaybackStream* stream : streams_) {
        stream->halt();
        stream->detach();
    }
}

// ---- Devices

SimAudioSystem::DeviceId SimAudioSystem::addDevice(SimAudioDevice info)
{
    // Ids only ever increase, so a removed device's id is never given to a new device.
    const DeviceId id = nextDeviceId_++;
    const bool hasInput = info.inputStreams > 0;
    Device device;
    device.info = std::move(info);
    devices_.emplace(id, std::move(device));
    deviceOrder_.push_back(id);
    // Listeners hear about the changed list before any default-input change that the new device
    // causes.
    if (onDevicesChanged) onDevicesChanged();
    // Only the first input added while there is no default input becomes the default.
    if (hasInput && defaultInput_ == noDevice) setDefaultInputDevice(id);
    return id;
}

SimAudioSystem::StandardDevices SimAudioSystem::addStandardDevices()
{
    // On an empty system the built-in microphone is the first input added, so it becomes the
    // default input.
    StandardDevices ids;
    ids.builtInMicrophone = addDevice(SimAudioDevice::builtInMicrophone());
    ids.builtInSpeakers = addDevice(SimAudioDevice::builtInSpeakers());
    ids.usbMicrophone = addDevice(SimAudioDevice::usbMicrophone());
    ids.aggregateDevice = addDevice(SimAudioDevice::aggregateDevice());
    ids.vendrelRemoteMic = addDevice(SimAudioDevice::vendrelRemoteMic());
    ids.blackHole2ch = addDevice(SimAudioDevice::blackHole2ch());
    return ids;
}

SimAudioSystem::StandardDevices SimAudioSystem::addSoundServerDevices()
{
    // Only four ids are filled; the aggregate and loopback entries keep the struct's defaults.
    StandardDevices ids;
    ids.builtInMicrophone = addDevice(SimAudioDevice::builtInAnalogInput());
    ids.builtInSpeakers = addDevice(SimAudioDevice::builtInAnalogOutput());
    ids.usbMicrophone = addDevice(SimAudioDevice::usbMicrophoneSource());
    ids.vendrelRemoteMic = addDevice(SimAudioDevice::vendrelRemoteMic());
    return ids;
}

void SimAudioSystem::removeDevice(DeviceId id)
{
    if (!devices_.erase(id)) return;
    deviceOrder_.erase(std::remove(deviceOrder_.begin(), deviceOrder_.end(), id), deviceOrder_.end());
    if (onDevicesChanged) onDevicesChanged();
    // The default falls to the first remaining input in insertion order, or to noDevice, whose
    // change is reported as nullopt.
    if (defaultInput_ == id) setDefaultInputDevice(firstDeviceWith(true));
}

void SimAudioSystem::setNominalSampleRate(DeviceId id, double rate)
{
    // Nobody is notified. Only later opens and initialize calls see the new rate, and a unit or
    // stream that is already running keeps its rate.
    if (Device* device = mutableDevice(id)) device->info.nominalSampleRate = rate;
}

const SimAudioDevice* SimAudioSystem::device(DeviceId id) const
{
    auto found = devices_.find(id);
    return found == devices_.end() ? nullptr : &found->second.info;
}

SimAudioSystem::Device* SimAudioSystem::mutableDevice(DeviceId id)
{
    auto found = devices_.find(id);
    return found == devices_.end() ? nullptr : &found->second;
}

std::optional<SimAudioSystem::DeviceId> SimAudioSystem::deviceNamed(std::string_view name) const
{
    for (DeviceId id : deviceOrder_) {
        // The first match in insertion order wins. On a sound-server setup the input and the
        // output share one description, so the input is the one returned.
        if (devices_.at(id).info.name == name) return id;
    }
    return std::nullopt;
}

SimAudioSystem::DeviceId SimAudioSystem::firstDeviceWith(bool input) const
{
    for (DeviceId id : deviceOrder_) {
        const SimAudioDevice& info = devices_.at(id).info;
        if ((input ? info.inputStreams : info.outputStreams) > 0) return id;
    }
    return noDevice;
}

std::optional<SimAudioSystem::DeviceId> SimAudioSystem::deviceWithUid(const std::string& uid, bool output) const
{
    for (DeviceId id : deviceOrder_) {
        const SimAudioDevice& info = devices_.at(id).info;
        // The direction filter lets an input and an output share a uid: a lookup for output skips
        // an input-only device with that uid.
        if (info.uid == uid && (output ? info.outputStreams : info.inputStreams) > 0) return id;
    }
    return std::nullopt;
}

AudioDevice SimAudioSystem::portDevice(const SimAudioDevice& info) const
{
    return AudioDevice{info.uid, info.name, info.nominalSampleRate, info.isVirtual, info.isMonitor};
}

std::vector<AudioDevice> SimAudioSystem::inputs() const
{
    std::vector<AudioDevice> list;
    for (DeviceId id : deviceOrder_) {
        const SimAudioDevice& info = devices_.at(id).info;
        if (info.inputStreams > 0) list.push_back(portDevice(info));
    }
    return list;
}

std::vector<AudioDevice> SimAudioSystem::outputs() const
{
    std::vector<AudioDevice> list;
    for (DeviceId id : deviceOrder_) {
        const SimAudioDevice& info = devices_.at(id).info;
        if (info.outputStreams > 0) list.push_back(portDevice(info));
    }
    return list;
}

// ---- Default input

std::string SimAudioSystem::defaultInputName() const
{
    const SimAudioDevice* current = device(defaultInput_);
    return current ? current->name : std::string();
}

std::optional<std::string> SimAudioSystem::defaultInput() const
{
    const SimAudioDevice* current = device(defaultInput_);
    if (!current) return std::nullopt;
    return current->uid;
}

void SimAudioSystem::userSelectsDefaultInput(DeviceId id)
{
    changeDefaultInput(id);
}

bool SimAudioSystem::setDefaultInput(const std::string& id)
{
    // It fails under the injected fault, for an unknown uid, or for a device that has no input;
    // selecting the current default succeeds without a notification.
    if (failDefaultInputChanges_) return false;
    const auto device = deviceWithUid(id, false);
    return device && changeDefaultInput(*device);
}

bool SimAudioSystem::changeDefaultInput(DeviceId id)
{
    const SimAudioDevice* info = device(id);
    if (!info || info->inputStreams == 0) return false;
    if (id != defaultInput_) setDefaultInputDevice(id);
    return true;
}

void SimAudioSystem::setDefaultInputDevice(DeviceId id)
{
    defaultInput_ = id;
    // The history records every change, including noDevice when the last input goes away.
    defaultInputHistory_.push_back(id);
    if (!onDefaultInputChanged) return;
    const SimAudioDevice* info = device(id);
    onDefaultInputChanged(info ? std::optional(portDevice(*info)) : std::nullopt);
}

// ---- Processes

void SimAudioSystem::addProcess(int32_t pid, std::string bundleId)
{
    // A pid that is already known keeps its first bundle id.
    if (hasProcess(pid)) return;
    processes_.push_back(Process{pid, std::move(bundleId), false, {}});
}

void SimAudioSystem::removeProcess(int32_t pid)
{
    std::erase_if(processes_, [&](const Process& process) { return process.pid == pid; });
}

bool SimAudioSystem::hasProcess(int32_t pid) const
{
    return std::any_of(processes_.begin(), processes_.end(), [&](const Process& p) { return p.pid == pid; });
}

void SimAudioSystem::setRecording(int32_t pid, bool recording)
{
    addProcess(pid);
    auto process = std::find_if(processes_.begin(), processes_.end(), [&](const Process& p) { return p.pid == pid; });
    process->recording = recording;
    // The input is the default input's uid at this moment, or empty if there is none; it does not
    // follow later changes of the default.
    process->input = recording ? defaultInput().value_or(std::string()) : std::string();
}

std::optional<std::vector<AudioRecording>> SimAudioSystem::recordings() const
{
    // A null result means that reporting is off, which is different from an empty list, which
    // means no process other than the application is recording.
    if (!reportsRecordings_) return std::nullopt;
    std::vector<AudioRecording> list;
    for (const Process& process : processes_) {
        if (process.recording && process.pid != applicationProcessId) {
            list.push_back({process.pid, process.bundleId, process.input});
        }
    }
    return list;
}

// ---- Faults

void SimAudioSystem::failPlaybackCall(SimPlaybackCall call, bool fail)
{
    // Clearing erases the entry, so the map holds only calls that are set to fail.
    if (fail) {
        failedPlaybackCalls_[call] = true;
    } else {
        failedPlaybackCalls_.erase(call);
    }
}

// ---- Streams

std::unique_ptr<PlaybackStream> SimAudioSystem::openPlayback(
    const std::string& output, const PlaybackFormat& format, PlaybackStream::Render render)
{
    const auto id = deviceWithUid(output, true);
    const SimAudioDevice* info = id ? device(*id) : nullptr;
    // The log names the device if it was found and falls back to the requested uid, so a failed
    // open for an unknown uid is still readable.
    const std::string call = "open(" + (info ? info->name : output) + "," + rateText(format.sampleRate) + ","
        + std::to_string(format.channels) + "ch)";
    // It does no sample-rate conversion: the stream plays at the device's rate or not at all.
    const bool playable = info && (format.channels == 1 || format.channels == 2) && std::isfinite(format.sampleRate)
        && format.sampleRate > 0 && format.sampleRate == info->nominalSampleRate;
    // For example, opening 44100 stereo on a 48000 device logs "open(NAME,44100,2ch) -> failed"
    // and returns null.
    if (!playable || fails(SimPlaybackCall::open)) {
        logPlaybackCall(call, true);
        return nullptr;
    }
    auto stream = std::make_unique<SimPlaybackStream>(*this, *id, output, format, std::move(render));
    // Only a raw pointer is kept; the caller owns the stream, and streamClosed removes it.
    streams_.push_back(stream.get());
    logPlaybackCall(call);
    return stream;
}

void SimAudioSystem::logPlaybackCall(const std::string& description, bool failed)
{
    playbackCalls_.push_back(failed ? description + " -> failed" : description);
}

void SimAudioSystem::streamClosed(SimPlaybackStream* stream)
{
    streams_.erase(std::remove(streams_.begin(), streams_.end(), stream), streams_.end());
    logPlaybackCall("close");
}

size_t SimAudioSystem::runningPlaybackStreams() const
{
    return size_t(std::count_if(streams_.begin(), streams_.end(), [](auto* stream) { return stream->isRunning(); }));
}

double SimAudioSystem::now() const
{
    // Without a queue, time stands at the furthest point passed to pump.
    return queue_ ? queue_->now() - epoch_ : pumpedUntil_;
}

void SimAudioSystem::pump(double untilTime)
{
    // The clock never moves backward, but each stream still gets the requested time, where an
    // earlier time simply renders nothing.
    pumpedUntil_ = std::max(pumpedUntil_, untilTime);
    // A copy: a render callback never opens or closes streams, but stay safe if one did.
    const auto streams = streams_;
    for (SimPlaybackStream* stream : streams) stream->renderUntil(untilTime);
}

void SimAudioSystem::played(DeviceId id, size_t firstFrame, std::span<const float> left, std::span<const float> right)
{
    Device* device = mutableDevice(id);
    if (!device) return;
    const size_t end = firstFrame + left.size();
    // The furthest frame is tracked even when audio is not kept, so playedOutput's length always
    // reflects how long the device has played.
    device->renderedFrames = std::max(device->renderedFrames, end);
    if (!keepsPlayedAudio_) return;
    const std::span<const float> channels[2] = {left, right};
    for (int channel = 0; channel < 2; ++channel) {
        const auto samples = channels[channel];
        // Silence is implied: storage grows only for frames that carry something.
        if (std::all_of(samples.begin(), samples.end(), [](float s) { return s == 0.0f; })) continue;
        auto& stored = device->played[channel];
        // For example, a silent buffer at frames 0 to 511 stores nothing. A later non-silent
        // buffer at 1024 grows the channel to 1536 frames, with zeros before it.
        if (stored.size() < end) stored.resize(end, 0.0f);
        // Adding, rather than assigning, mixes streams that play to the same device at overlapping
        // frames.
        for (size_t i = 0; i < samples.size(); ++i) stored[firstFrame + i] += samples[i];
    }
}

std::vector<float> SimAudioSystem::playedOutput(DeviceId id, int channel) const
{
    auto found = devices_.find(id);
    if (found == devices_.end() || channel < 0 || channel > 1) return {};
    std::vector<float> samples = found->second.played[channel];
    // Pads or trims to the played length, so a device that played only silence yields
    // renderedFrames zeros.
    samples.resize(found->second.renderedFrames, 0.0f);
    return samples;
}

std::vector<float> SimAudioSystem::loopbackInput(DeviceId id, int channel) const
{
    const SimAudioDevice* info = device(id);
    // A device without loopback hears nothing of its output, so the result is empty.
    if (!info || !info->loopback) return {};
    return playedOutput(id, channel);
}

} // namespace tovaro
