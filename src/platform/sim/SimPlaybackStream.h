#pragma once

#include "core/Timer.h"
#include "platform/PlaybackStream.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace tovaro {

class SimAudioSystem;

// A playback stream of the simulated audio system, at the format its system accepted (the
// device's own rate). Buffers reach the callback filled with NaN, so frames a callback leaves
// unwritten show up in what the device plays.
//
// Thread: the owner's thread (the main queue); in real-time-thread mode the callback runs on a
// thread of the stream's own between start() and stop().
class SimPlaybackStream final : public PlaybackStream {
public:
    SimPlaybackStream(
        SimAudioSystem& system, uint32_t device, std::string output, const PlaybackFormat& format, Render render);
    ~SimPlaybackStream() override;
    SimPlaybackStream(const SimPlaybackStream&) = delete;
    SimPlaybackStream& operator=(const SimPlaybackStream&) = delete;

    bool start() override;
    void stop() override;
    bool isRunning() const override { return running_; }
    const std::string& output() const override { return output_; }

    // Renders every whole I/O buffer due by `time` (virtual-time mode).
    void renderUntil(double time);

private:
    friend class SimAudioSystem;

    void renderBuffer(uint32_t frames);
    // Ends rendering (joins the render thread, cancels the timer) without the system.
    void halt();
    void detach() { system_ = nullptr; }

    SimAudioSystem* system_; // null once the system is gone: every call then fails
    const uint32_t device_;
    const std::string output_;
    const PlaybackFormat format_;
    const Render render_;
    bool running_ = false;

    // While running.
    uint32_t bufferFrames_ = 512;
    double startTime_ = 0;
    size_t firstFrame_ = 0; // device frame at which rendering started
    size_t renderedFrames_ = 0; // frames rendered since start
    std::vector<float> buffers_; // channels x bufferFrames_, allocated by start()
    float* channels_[2] = {nullptr, nullptr};
    Timer timer_;
    std::thread renderThread_;
    std::atomic<bool> renderThreadRunning_{false};
};

} // namespace tovaro
