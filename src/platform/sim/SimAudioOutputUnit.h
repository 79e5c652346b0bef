#pragma once

#include "core/Timer.h"
#include "platform/AudioOutputUnit.h"

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace tovaro {

class SimAudioSystem;

// A HAL output unit of the simulated audio system. It checks its configuration the way the real
// unit does (output element enabled, a device with an output stream, 32-bit float non-interleaved
// PCM with one or two channels) and renders at the format's rate, which must equal the device's
// nominal rate: it does no sample-rate conversion. Buffers reach the callback filled with NaN, so
// frames a callback leaves unwritten show up in what the device plays.
//
// Thread: the owner's thread (the main queue); in real-time-thread mode the callback runs on a
// thread of the unit's own between start() and stop().
class SimAudioOutputUnit final : public AudioOutputUnit {
public:
    explicit SimAudioOutputUnit(SimAudioSystem& system);
    ~SimAudioOutputUnit() override;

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

    bool isRunning() const { return running_; }
    coreaudio::AudioObjectID device() const { return device_; }
    // Renders every whole I/O buffer due by `time` (virtual-time mode).
    void renderUntil(double time);

private:
    friend class SimAudioSystem;

    void renderBuffer(uint32_t frames, double sampleTime);
    // Ends rendering (joins the render thread, cancels the timer) without the system.
    void halt();
    void runRealTimeThread();
    void detach() { system_ = nullptr; }

    SimAudioSystem* system_; // null once the system is gone: every call then fails
    bool outputEnabled_ = true;
    bool inputEnabled_ = false;
    coreaudio::AudioObjectID device_ = coreaudio::kAudioObjectUnknown;
    std::optional<coreaudio::AudioStreamBasicDescription> format_;
    coreaudio::AURenderCallback callback_ = nullptr;
    void* refCon_ = nullptr;
    bool initialized_ = false;
    bool running_ = false;

    // While running.
    double rate_ = 0;
    uint32_t channels_ = 2;
    uint32_t bufferFrames_ = 512;
    double startTime_ = 0;
    size_t firstFrame_ = 0; // device frame at which rendering started
    size_t renderedFrames_ = 0; // frames rendered since start
    std::vector<float> buffers_; // channels_ x bufferFrames_, allocated by initialize()
    Timer timer_;
    std::thread renderThread_;
    std::atomic<bool> renderThreadRunning_{false};
};

} // namespace tovaro
