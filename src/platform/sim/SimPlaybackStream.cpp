/*
 * Runs a simulated playback stream in one of two modes picked at start(). In one, a thread of its
 * own renders buffers in a loop for the system's real-time observer. In the other, virtual time, a
 * main-queue timer firing once per buffer period calls renderUntil, which renders each whole
 * buffer due and passes it to the system. stop() and the destructor flush what is due, then halt()
 * ends either mode.
 */
#include "platform/sim/SimPlaybackStream.h"

#include "platform/sim/SimAudioSystem.h"

#include <cmath>
#include <limits>

namespace tovaro {

SimPlaybackStream::SimPlaybackStream(
    SimAudioSystem& system, uint32_t device, std::string output, const PlaybackFormat& format, Render render)
    : system_(&system)
    , device_(device)
    , output_(std::move(output))
    , format_(format)
    , render_(std::move(render))
{
}

SimPlaybackStream::~SimPlaybackStream()
{
    // With the system gone only halt() runs; otherwise the stream first stops, flushing due
    // buffers, and unregisters from the system.
    if (system_) {
        if (running_) stop();
        system_->streamClosed(this);
    }
    halt();
}

void SimPlaybackStream::halt()
{
    if (renderThread_.joinable()) {
        renderThreadRunning_.store(false, std::memory_order_release);
        renderThread_.join();
    }
    timer_.cancel();
    running_ = false;
}

bool SimPlaybackStream::start()
{
    if (!system_) return false;
    if (running_) return true;
    // An injected start failure or a device that no longer exists makes start fail, but the
    // attempt is still logged as a failed call.
    if (system_->fails(SimPlaybackCall::start) || !system_->device(device_)) {
        system_->logPlaybackCall("start", true);
        return false;
    }
    bufferFrames_ = system_->ioBufferFrames();
    // One contiguous buffer, channel-major: with 2 channels and 512 frames, channel 0 is [0,512)
    // and channel 1 is [512,1024).
    buffers_.assign(size_t(format_.channels) * bufferFrames_, 0.0f);
    for (uint32_t channel = 0; channel < format_.channels; ++channel) {
        channels_[channel] = buffers_.data() + size_t(channel) * bufferFrames_;
    }
    renderedFrames_ = 0;
    running_ = true;
    if (system_->realTimeThreads_) {
        renderThreadRunning_.store(true, std::memory_order_release);
        renderThread_ = std::thread([this, observer = system_->onRealTimeRender] {
            while (renderThreadRunning_.load(std::memory_order_acquire)) {
                renderBuffer(bufferFrames_);
                if (observer) {
                    const std::span<const float> all(buffers_);
                    observer(all.first(bufferFrames_), format_.channels == 2 ? all.subspan(bufferFrames_) : all);
                }
                std::this_thread::yield();
            }
        });
    } else {
        startTime_ = system_->now();
        // The device frame matching the start time: starting at 2.0 s at 48000 Hz gives frame
        // 96000.
        firstFrame_ = size_t(std::llround(startTime_ * format_.sampleRate));
        if (system_->queue_) {
            const double period = bufferFrames_ / format_.sampleRate;
            timer_ = system_->queue_->every(period, period, [this] { renderUntil(system_->now()); });
        }
    }
    system_->logPlaybackCall("start");
    return true;
}

void SimPlaybackStream::stop()
{
    if (!system_) return;
    // What was due by now has played; the rest of the current buffer never will.
    if (running_) renderUntil(system_->now());
    // Captured before halt(), which clears running_, so a stop is logged only for a stream that
    // was running.
    const bool wasRunning = running_;
    halt();
    if (wasRunning) system_->logPlaybackCall("stop");
}

void SimPlaybackStream::renderUntil(double time)
{
    // Does nothing in thread mode, where the render thread owns the buffers.
    if (!running_ || renderThread_.joinable() || !system_ || !system_->device(device_)) return;
    const double elapsed = (time - startTime_) * format_.sampleRate;
    if (elapsed < 0) return;
    // A whisker of tolerance so that a buffer due exactly at `time` is not lost to rounding.
    const auto due = size_t(std::floor(elapsed + 1e-6));
    // Renders only whole buffers: with 512-frame buffers and 1300 frames due, two buffers play and
    // the other 276 frames wait for a later call.
    while (renderedFrames_ + bufferFrames_ <= due) {
        renderBuffer(bufferFrames_);
        const std::span<const float> all(buffers_);
        system_->played(device_, firstFrame_ + renderedFrames_, all.first(bufferFrames_),
            format_.channels == 2 ? all.subspan(bufferFrames_) : all.first(bufferFrames_));
        renderedFrames_ += bufferFrames_;
    }
}

void SimPlaybackStream::renderBuffer(uint32_t frames)
{
    // Without a callback the stream plays silence.
    std::fill(buffers_.begin(), buffers_.end(), render_ ? std::numeric_limits<float>::quiet_NaN() : 0.0f);
    if (!render_) return;
    render_(std::span<float* const>(channels_, format_.channels), frames);
}

} // namespace tovaro
