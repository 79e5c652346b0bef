#pragma once

#include "core/MainQueue.h"
#include "platform/AudioSystem.h"
#include "platform/sim/SimAudioDevice.h"

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tovaro {

class SimPlaybackStream;

// The playback calls that a test can make fail.
enum class SimPlaybackCall { open, start };

// A simulated sound system (a Mac's or a Linux sound server's, by its devices): audio devices with names, UIDs, streams
// and nominal rates; a default input that the application or the user changes; processes that
// record or not; and playback streams that pull their render callback at the device rate.
//
// Streams render in virtual time: with a MainQueue, a running stream pulls one I/O buffer
// (ioBufferFrames, 512 by default) each time a buffer's worth of queue time has passed; without
// one, pump(untilTime) moves the audio clock. Everything a stream plays into a loopback device
// comes back on that device's input, which loopbackInput() returns frame by frame from time 0,
// so a test hears what a recording application would. setRenderOnRealTimeThread(true) instead
// runs each started stream's callback on its own thread, as fast as it goes, for stress tests.
//
// Thread: main queue only (the real-time render threads touch only their own stream).
class SimAudioSystem final : public AudioSystem {
public:
    // A device's handle in the simulation; the port knows the device by its UID.
    using DeviceId = uint32_t;
    static constexpr DeviceId noDevice = 0;
    static constexpr int32_t applicationProcessId = 4242; // this application
    static constexpr int32_t recorderProcessId = 5151; // "another process" of the scenarios

    struct StandardDevices {
        DeviceId builtInMicrophone = noDevice;
        DeviceId builtInSpeakers = noDevice;
        DeviceId usbMicrophone = noDevice;
        DeviceId aggregateDevice = noDevice;
        DeviceId vendrelRemoteMic = noDevice;
        DeviceId blackHole2ch = noDevice;
    };

    // `queue` (optional) drives the streams; it must outlive this object.
    explicit SimAudioSystem(MainQueue* queue = nullptr);
    ~SimAudioSystem() override;
    SimAudioSystem(const SimAudioSystem&) = delete;
    SimAudioSystem& operator=(const SimAudioSystem&) = delete;

    // ---- Devices. The first device with an input stream becomes the default input when there
    // is none.
    DeviceId addDevice(SimAudioDevice device);
    // A Mac with its built-in microphone and speakers, a USB microphone, an aggregate device,
    // the virtual microphone and BlackHole 2ch, in that order; the built-in microphone is the
    // default input.
    StandardDevices addStandardDevices();
    // A Linux desktop's sound server with the built-in card's microphone and speakers, a USB
    // microphone and the virtual microphone, in that order (no aggregate device, no BlackHole);
    // the built-in microphone is the default input.
    StandardDevices addSoundServerDevices();
    // Unplugs the device; a default input that goes away is replaced by the first remaining one.
    void removeDevice(DeviceId id);
    void setNominalSampleRate(DeviceId id, double rate);
    const SimAudioDevice* device(DeviceId id) const;
    std::optional<DeviceId> deviceNamed(std::string_view name) const;
    const std::vector<DeviceId>& deviceList() const { return deviceOrder_; }

    // ---- Default input.
    DeviceId defaultInputDevice() const { return defaultInput_; }
    // The device's name, or empty without a default input.
    std::string defaultInputName() const;
    // The user picks another microphone in the system settings.
    void userSelectsDefaultInput(DeviceId id);
    // Every change of the default input, from whatever source, in order.
    const std::vector<DeviceId>& defaultInputHistory() const { return defaultInputHistory_; }

    // ---- Processes that use audio. This application's own process always exists.
    void addProcess(int32_t pid, std::string bundleId = {});
    void removeProcess(int32_t pid);
    bool hasProcess(int32_t pid) const;
    // The process starts or stops recording from the default input (added when unknown).
    void setRecording(int32_t pid, bool recording);
    // "Another process starts (stops) recording."
    void setOtherProcessRecording(bool recording) { setRecording(recorderProcessId, recording); }
    // A system that does not tell who records (macOS before 14.2).
    void setReportsRecordings(bool reports) { reportsRecordings_ = reports; }

    // ---- Faults.
    // Setting the default input fails and changes nothing (false: works again).
    void failDefaultInputChanges(bool fail) { failDefaultInputChanges_ = fail; }
    // Every later call of that kind on any stream fails (false: works again).
    void failPlaybackCall(SimPlaybackCall call, bool fail);

    // ---- Streams and the audio they play.
    void setIoBufferFrames(uint32_t frames) { ioBufferFrames_ = frames == 0 ? 1 : frames; }
    uint32_t ioBufferFrames() const { return ioBufferFrames_; }
    void setRenderOnRealTimeThread(bool enabled) { realTimeThreads_ = enabled; }
    // Called on the render thread after each buffer in real-time-thread mode (set before start).
    std::function<void(std::span<const float> left, std::span<const float> right)> onRealTimeRender;
    // Renders every running stream up to `time` (virtual seconds). With a queue, its timers do this.
    void pump(double untilTime);
    // Whether what the streams play is kept for playedOutput/loopbackInput (on by default). A run
    // in real time that never reads it back turns it off, or the record would grow for as long
    // as the application runs.
    void setKeepsPlayedAudio(bool keeps) { keepsPlayedAudio_ = keeps; }
    // Audio clock: the queue's time since this system was made, or the last pumped time without
    // a queue.
    double now() const;

    // The playback calls, in order ("open(Vendrel Remote Mic,48000,2ch)", "start", "stop",
    // "close"); a failing call ends in " -> failed".
    const std::vector<std::string>& playbackCalls() const { return playbackCalls_; }
    size_t livePlaybackStreams() const { return streams_.size(); }
    size_t runningPlaybackStreams() const;
    // Channel 0 (left) or 1 (right) of the device's input as a recorder hears it: for a loopback
    // device every frame played into its output at its place in time (frame k = time k / rate),
    // silence where nothing played, up to the last rendered frame; empty for other devices.
    std::vector<float> loopbackInput(DeviceId device, int channel = 0) const;
    // Everything played into the device's output stream, the same way, for any device.
    std::vector<float> playedOutput(DeviceId device, int channel = 0) const;

    // ---- AudioSystem.
    std::vector<AudioDevice> inputs() const override;
    std::vector<AudioDevice> outputs() const override;
    std::optional<std::string> defaultInput() const override;
    bool setDefaultInput(const std::string& id) override;
    std::optional<std::vector<AudioRecording>> recordings() const override;
    std::unique_ptr<PlaybackStream> openPlayback(
        const std::string& output, const PlaybackFormat& format, PlaybackStream::Render render) override;

private:
    friend class SimPlaybackStream;

    struct Device {
        SimAudioDevice info;
        // Played audio per channel, grown only as far as the last non-silent frame.
        std::vector<float> played[2];
        size_t renderedFrames = 0; // one past the last frame any stream rendered
    };
    struct Process {
        int32_t pid = 0;
        std::string bundleId;
        bool recording = false;
        std::string input; // the UID of what it records from
    };

    AudioDevice portDevice(const SimAudioDevice& info) const;
    bool changeDefaultInput(DeviceId id);
    void setDefaultInputDevice(DeviceId id);
    DeviceId firstDeviceWith(bool input) const;
    std::optional<DeviceId> deviceWithUid(const std::string& uid, bool output) const;

    // For the streams.
    bool fails(SimPlaybackCall call) const { return failedPlaybackCalls_.count(call) != 0; }
    void logPlaybackCall(const std::string& description, bool failed = false);
    void streamClosed(SimPlaybackStream* stream);
    Device* mutableDevice(DeviceId id);
    void played(DeviceId device, size_t firstFrame, std::span<const float> left, std::span<const float> right);

    MainQueue* queue_;
    // The queue's time when this system was made: its frames count from there. A real clock's
    // time counts from the machine's boot, and frames since then would make the recording of
    // what was played gigabytes long.
    double epoch_;
    DeviceId nextDeviceId_ = 40;
    std::map<DeviceId, Device> devices_;
    std::vector<DeviceId> deviceOrder_;
    std::vector<Process> processes_; // in order of arrival
    DeviceId defaultInput_ = noDevice;
    std::vector<DeviceId> defaultInputHistory_;
    bool reportsRecordings_ = true;

    bool failDefaultInputChanges_ = false;
    std::map<SimPlaybackCall, bool> failedPlaybackCalls_;

    uint32_t ioBufferFrames_ = 512;
    bool realTimeThreads_ = false;
    double pumpedUntil_ = 0;
    bool keepsPlayedAudio_ = true;
    std::vector<SimPlaybackStream*> streams_; // in order of creation
    std::vector<std::string> playbackCalls_;
};

} // namespace tovaro
