#pragma once

#include "core/MainQueue.h"
#include "platform/AudioHardware.h"
#include "platform/sim/SimAudioDevice.h"

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tovaro {

class SimAudioOutputUnit;

// The calls of an output unit that a test can make fail.
enum class SimAudioUnitCall { enableIO, currentDevice, streamFormat, renderCallback, initialize, start };

// A simulated CoreAudio: audio devices with names, UIDs, transports, streams and nominal rates;
// a default input that the application or the user changes; process objects that record or not;
// and HAL output units that pull their render callback at the device rate.
//
// Output units render in virtual time: with a MainQueue, a running unit pulls one I/O buffer
// (ioBufferFrames, 512 by default) each time a buffer's worth of queue time has passed; without
// one, pump(untilTime) moves the audio clock. Everything a unit plays into a loopback device
// comes back on that device's input, which loopbackInput() returns frame by frame from time 0,
// so a test hears what a recording application would. setRenderOnRealTimeThread(true) instead
// runs each started unit's callback on its own thread, as fast as it goes, for stress tests.
//
// Thread: main queue only (the real-time render threads touch only their own unit).
class SimAudioSystem final : public AudioHardware {
public:
    static constexpr int32_t applicationProcessId = 4242; // this application
    static constexpr int32_t recorderProcessId = 5151; // "another process" of the scenarios

    struct StandardDevices {
        coreaudio::AudioObjectID builtInMicrophone = 0;
        coreaudio::AudioObjectID builtInSpeakers = 0;
        coreaudio::AudioObjectID usbMicrophone = 0;
        coreaudio::AudioObjectID aggregateDevice = 0;
        coreaudio::AudioObjectID vendrelRemoteMic = 0;
        coreaudio::AudioObjectID blackHole2ch = 0;
    };

    // `queue` (optional) drives the output units; it must outlive this object.
    explicit SimAudioSystem(MainQueue* queue = nullptr);
    ~SimAudioSystem() override;
    SimAudioSystem(const SimAudioSystem&) = delete;
    SimAudioSystem& operator=(const SimAudioSystem&) = delete;

    // ---- Devices. The first device with an input (output) stream becomes the default input
    // (output) when there is none.
    coreaudio::AudioObjectID addDevice(SimAudioDevice device);
    // A Mac with its built-in microphone and speakers, a USB microphone, an aggregate device,
    // the virtual microphone and BlackHole 2ch, in that order; the built-in microphone is the
    // default input.
    StandardDevices addStandardDevices();
    // Unplugs the device; a default device that goes away is replaced by the first remaining one.
    void removeDevice(coreaudio::AudioObjectID id);
    void setNominalSampleRate(coreaudio::AudioObjectID id, double rate);
    const SimAudioDevice* device(coreaudio::AudioObjectID id) const;
    std::optional<coreaudio::AudioObjectID> deviceNamed(std::string_view name) const;
    const std::vector<coreaudio::AudioObjectID>& deviceList() const { return deviceOrder_; }

    // ---- Default input.
    coreaudio::AudioObjectID defaultInputDevice() const { return defaultInput_; }
    // The device's name, or empty without a default input.
    std::string defaultInputName() const;
    // The user picks another microphone in the system settings.
    void userSelectsDefaultInput(coreaudio::AudioObjectID id);
    // Every change of the default input, from whatever source, in order.
    const std::vector<coreaudio::AudioObjectID>& defaultInputHistory() const { return defaultInputHistory_; }
    // Raised after every change of the default input with the new device's id and name.
    std::function<void(coreaudio::AudioObjectID id, const std::string& name)> onDefaultInputChanged;

    // ---- Processes that use audio. This application's own process object always exists.
    coreaudio::AudioObjectID addProcess(int32_t pid, std::string bundleId = {});
    void removeProcess(int32_t pid);
    // The process starts or stops recording (added when unknown).
    void setRecording(int32_t pid, bool recording);
    // "Another process starts (stops) recording."
    void setOtherProcessRecording(bool recording) { setRecording(recorderProcessId, recording); }
    std::optional<coreaudio::AudioObjectID> processObject(int32_t pid) const;
    void setOperatingSystemVersion(OperatingSystemVersion version) { osVersion_ = version; }

    // ---- Faults. A failed property makes every read and write of it on that object report
    // `status`; an overridden property reads as the given raw bytes.
    void failProperty(coreaudio::AudioObjectID object, coreaudio::AudioObjectPropertySelector selector,
        coreaudio::OSStatus status = coreaudio::kAudioHardwareUnknownPropertyError);
    void overrideProperty(
        coreaudio::AudioObjectID object, coreaudio::AudioObjectPropertySelector selector, std::vector<uint8_t> data);
    void clearPropertyFaults();
    // Setting the default input reports `status` and changes nothing (noErr: works again).
    void failDefaultInputChanges(coreaudio::OSStatus status) { defaultInputSetStatus_ = status; }
    // Without the HAL output component newOutputUnit() finds nothing.
    void setOutputUnitAvailable(bool available) { outputUnitAvailable_ = available; }
    // Every later call of that kind on any unit reports `status` (noErr: works again).
    void failOutputUnitCall(SimAudioUnitCall call, coreaudio::OSStatus status);

    // ---- Output units and the audio they play.
    void setIoBufferFrames(uint32_t frames) { ioBufferFrames_ = frames == 0 ? 1 : frames; }
    uint32_t ioBufferFrames() const { return ioBufferFrames_; }
    void setRenderOnRealTimeThread(bool enabled) { realTimeThreads_ = enabled; }
    // Called on the render thread after each buffer in real-time-thread mode (set before start).
    std::function<void(std::span<const float> left, std::span<const float> right)> onRealTimeRender;
    // Renders every running unit up to `time` (virtual seconds). With a queue, its timers do this.
    void pump(double untilTime);
    // Whether what the units play is kept for playedOutput/loopbackInput (on by default). A run
    // in real time that never reads it back turns it off, or the record would grow for as long
    // as the application runs.
    void setKeepsPlayedAudio(bool keeps) { keepsPlayedAudio_ = keeps; }
    // Audio clock: the queue's time since this system was made, or the last pumped time without
    // a queue.
    double now() const;

    // The calls made on output units, in order ("new", "enableIO(output,0,on)", "currentDevice(41)",
    // "streamFormat(input,0,48000,2ch,float,non-interleaved)", "renderCallback(input,0)", "initialize",
    // "start", "stop", "uninitialize", "dispose"); a failing call ends in " -> <status>".
    const std::vector<std::string>& outputUnitCalls() const { return unitCalls_; }
    // Raised on the main queue when an output unit starts or stops playing into `device`.
    std::function<void(coreaudio::AudioObjectID device, bool running)> onOutputUnitRunningChanged;
    size_t liveOutputUnits() const { return units_.size(); }
    size_t runningOutputUnits() const;
    // Channel 0 (left) or 1 (right) of the device's input as a recorder hears it: for a loopback
    // device every frame played into its output at its place in time (frame k = time k / rate),
    // silence where nothing played, up to the last rendered frame; empty for other devices.
    std::vector<float> loopbackInput(coreaudio::AudioObjectID device, int channel = 0) const;
    // Everything played into the device's output stream, the same way, for any device.
    std::vector<float> playedOutput(coreaudio::AudioObjectID device, int channel = 0) const;

    // ---- AudioHardware.
    std::optional<uint32_t> propertyDataSize(
        coreaudio::AudioObjectID object, const coreaudio::AudioObjectPropertyAddress& address) const override;
    std::optional<std::vector<uint8_t>> propertyData(coreaudio::AudioObjectID object,
        const coreaudio::AudioObjectPropertyAddress& address, uint32_t capacity) const override;
    std::optional<std::string> stringProperty(
        coreaudio::AudioObjectID object, const coreaudio::AudioObjectPropertyAddress& address) const override;
    coreaudio::OSStatus setPropertyData(coreaudio::AudioObjectID object,
        const coreaudio::AudioObjectPropertyAddress& address, std::span<const uint8_t> data) override;
    std::unique_ptr<AudioOutputUnit> newOutputUnit(const coreaudio::AudioComponentDescription& description) override;
    OperatingSystemVersion operatingSystemVersion() const override { return osVersion_; }
    int32_t currentProcessId() const override { return applicationProcessId; }

private:
    friend class SimAudioOutputUnit;

    struct Device {
        SimAudioDevice info;
        std::vector<coreaudio::AudioObjectID> inputStreams;
        std::vector<coreaudio::AudioObjectID> outputStreams;
        // Played audio per channel, grown only as far as the last non-silent frame.
        std::vector<float> played[2];
        size_t renderedFrames = 0; // one past the last frame any unit rendered
    };
    struct Process {
        int32_t pid = 0;
        std::string bundleId;
        bool runningInput = false;
    };
    struct Value {
        coreaudio::OSStatus status = coreaudio::noErr;
        std::vector<uint8_t> data;
        std::optional<std::string> string;
    };

    Value lookup(coreaudio::AudioObjectID object, const coreaudio::AudioObjectPropertyAddress& address) const;
    Value systemValue(const coreaudio::AudioObjectPropertyAddress& address) const;
    Value deviceValue(const Device& device, const coreaudio::AudioObjectPropertyAddress& address) const;
    Value processValue(const Process& process, const coreaudio::AudioObjectPropertyAddress& address) const;
    coreaudio::OSStatus changeDefaultInput(coreaudio::AudioObjectID id);
    void setDefaultInput(coreaudio::AudioObjectID id);
    coreaudio::AudioObjectID firstDeviceWith(bool input) const;
    const Process* processById(coreaudio::AudioObjectID id) const;

    // For the units.
    coreaudio::OSStatus injectedStatus(SimAudioUnitCall call) const;
    void logUnitCall(const std::string& description, coreaudio::OSStatus status = coreaudio::noErr);
    void unitCreated(SimAudioOutputUnit* unit) { units_.push_back(unit); }
    void unitDisposed(SimAudioOutputUnit* unit);
    Device* mutableDevice(coreaudio::AudioObjectID id);
    void played(
        coreaudio::AudioObjectID device, size_t firstFrame, std::span<const float> left, std::span<const float> right);

    MainQueue* queue_;
    // The queue's time when this system was made: its frames count from there. A real clock's
    // time counts from the machine's boot, and frames since then would make the recording of
    // what was played gigabytes long.
    double epoch_;
    coreaudio::AudioObjectID nextObjectId_ = 40;
    std::map<coreaudio::AudioObjectID, Device> devices_;
    std::vector<coreaudio::AudioObjectID> deviceOrder_;
    std::map<coreaudio::AudioObjectID, Process> processes_;
    std::vector<coreaudio::AudioObjectID> processOrder_;
    coreaudio::AudioObjectID defaultInput_ = coreaudio::kAudioObjectUnknown;
    coreaudio::AudioObjectID defaultOutput_ = coreaudio::kAudioObjectUnknown;
    std::vector<coreaudio::AudioObjectID> defaultInputHistory_;
    OperatingSystemVersion osVersion_{14, 5, 0};

    std::map<std::pair<coreaudio::AudioObjectID, coreaudio::AudioObjectPropertySelector>, coreaudio::OSStatus>
        failedProperties_;
    std::map<std::pair<coreaudio::AudioObjectID, coreaudio::AudioObjectPropertySelector>, std::vector<uint8_t>>
        overriddenProperties_;
    coreaudio::OSStatus defaultInputSetStatus_ = coreaudio::noErr;
    bool outputUnitAvailable_ = true;
    std::map<SimAudioUnitCall, coreaudio::OSStatus> failedUnitCalls_;

    uint32_t ioBufferFrames_ = 512;
    bool realTimeThreads_ = false;
    double pumpedUntil_ = 0;
    bool keepsPlayedAudio_ = true;
    std::vector<SimAudioOutputUnit*> units_; // in order of creation
    std::vector<std::string> unitCalls_;
};

} // namespace tovaro
