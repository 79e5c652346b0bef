#pragma once

#include "platform/AudioOutputUnit.h"

#include <pulse/pulseaudio.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovaro {

class PulseAudioHardware;

// The HAL output unit over libpulse: a float32 playback stream into the sink of the current
// device, whose write callback pulls the render callback exactly as CoreAudio's I/O thread
// does (non-interleaved buffers, one per channel, then interleaved for the server). The stream
// asks for a small buffer (see targetLatencySeconds) and never moves to another sink: voice meant
// for the virtual microphone must not come out of the speakers. When the sink or the whole
// server goes away the stream dies; while the unit runs, it plays into the sink again as soon
// as a sink of that name is back. Underruns the server reports are counted.
//
// Threads: every AudioOutputUnit call on the owner's thread (the main queue). The render
// callback runs on the libpulse loop thread with the loop locked; stop() takes that lock, so
// once it returns the callback is not running and is not called again. The hardware it came
// from must outlive it.
class PulseAudioOutputUnit final : public AudioOutputUnit {
public:
    // The stream's buffer: 10 ms to begin with; each underrun the server reports adds 5 ms, up
    // to 40 ms, for as long as the unit lives (a busy machine needs more than an idle one).
    static constexpr double targetLatencySeconds = 0.010;
    static constexpr double latencyStepSeconds = 0.005;
    static constexpr double maximumLatencySeconds = 0.040;
    static constexpr double requestSeconds = 0.0025;
    static constexpr const char* streamName = "Vendrel Remote Mic Output";

    explicit PulseAudioOutputUnit(PulseAudioHardware& hardware);
    ~PulseAudioOutputUnit() override;
    PulseAudioOutputUnit(const PulseAudioOutputUnit&) = delete;
    PulseAudioOutputUnit& operator=(const PulseAudioOutputUnit&) = delete;

    coreaudio::OSStatus setEnableIO(
        coreaudio::AudioUnitScope scope, coreaudio::AudioUnitElement element, bool enable) override;
    coreaudio::OSStatus setCurrentDevice(coreaudio::AudioObjectID device) override;
    coreaudio::OSStatus setStreamFormat(coreaudio::AudioUnitScope scope, coreaudio::AudioUnitElement element,
        const coreaudio::AudioStreamBasicDescription& format) override;
    coreaudio::OSStatus setRenderCallback(coreaudio::AudioUnitScope scope, coreaudio::AudioUnitElement element,
        coreaudio::AURenderCallback callback, void* refCon) override;
    coreaudio::OSStatus initialize() override;
    coreaudio::OSStatus uninitialize() override;
    coreaudio::OSStatus start() override;
    coreaudio::OSStatus stop() override;

    // Any thread.
    uint64_t underruns() const { return underruns_.load(std::memory_order_relaxed); }
    uint64_t renderedFrames() const { return renderedFrames_.load(std::memory_order_relaxed); }
    // The buffer the stream asks the server for now.
    double targetLatency() const { return targetLatency_.load(std::memory_order_relaxed); }
    // Main queue: whether the stream plays now (false while the sink or the server is away).
    bool isPlaying() const;

private:
    friend class PulseAudioHardware;

    // Loop thread, loop locked (the hardware calls these).
    void sinkArrived(const std::string& name);
    void connectionLost();

    bool openStream(pa_context* context); // loop locked
    pa_buffer_attr bufferAttributes(const pa_sample_spec& spec) const;
    void closeStream(); // loop locked
    void fill(size_t bytes);
    void wakeSink(pa_context* context); // loop locked
    static void streamStateChanged(pa_stream* stream, void* self);
    static void writeRequested(pa_stream* stream, size_t bytes, void* self);
    static void underflowed(pa_stream* stream, void* self);

    PulseAudioHardware& hardware_;

    // Configuration: the owner's thread; fixed while initialized.
    bool outputEnabled_ = true;
    bool inputEnabled_ = false;
    coreaudio::AudioObjectID device_ = coreaudio::kAudioObjectUnknown;
    std::optional<coreaudio::AudioStreamBasicDescription> format_;
    coreaudio::AURenderCallback callback_ = nullptr;
    void* refCon_ = nullptr;
    bool initialized_ = false;
    uint32_t channels_ = 2;
    uint32_t rate_ = 48000;
    std::vector<float> scratch_; // channels_ x capacityFrames_, allocated by initialize()
    size_t capacityFrames_ = 0;

    // Guarded by the loop lock.
    bool running_ = false;
    std::string sinkName_;
    pa_stream* stream_ = nullptr; // owned
    double sampleTime_ = 0;

    std::atomic<uint64_t> underruns_{0};
    std::atomic<double> targetLatency_{targetLatencySeconds}; // written on the loop thread
    std::atomic<uint64_t> renderedFrames_{0};
};

} // namespace tovaro
