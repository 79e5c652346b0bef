/*
 * Plays a render callback's audio into one named sink as a libpulse playback stream. The
 * constructor sizes a planar scratch buffer and registers the stream with PulseAudioSystem.
 * start() opens the stream and waits under the loop lock for it to leave CREATING. On the loop
 * thread, write requests pull frames from the render callback in chunks and interleave them into
 * the stream, and each underflow raises the target latency by a step. A lost connection or a
 * removed sink closes the stream while running_ stays set, so sinkArrived() reopens it when the
 * sink comes back.
 */
#include "platform/linux/PulsePlaybackStream.h"

#include "platform/linux/PulseAudioSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tovaro {

namespace {

constexpr double streamStartSeconds = 2.0;

bool isDead(pa_stream* stream)
{
    const pa_stream_state_t state = pa_stream_get_state(stream);
    return state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED;
}

} // namespace

PulsePlaybackStream::PulsePlaybackStream(
    PulseAudioSystem& system, std::string sink, const PlaybackFormat& format, Render render)
    : system_(system)
    , sinkName_(std::move(sink))
    , channels_(format.channels)
    , rate_(uint32_t(std::lround(format.sampleRate)))
    , render_(std::move(render))
    , capacityFrames_(rate_)
    , scratch_(size_t(channels_) * capacityFrames_, 0.0f)
{
    // Each channel gets capacityFrames_ (one second) of the scratch buffer: 48000 Hz stereo makes
    // 96000 floats, and the second channel starts at float 48000.
    for (uint32_t channel = 0; channel < channels_; ++channel) {
        channelBuffers_[channel] = scratch_.data() + channel * capacityFrames_;
    }
    PulseConnection::Lock lock(system_.connection_);
    system_.streams_.push_back(this);
}

PulsePlaybackStream::~PulsePlaybackStream()
{
    stop();
    PulseConnection::Lock lock(system_.connection_);
    auto& streams = system_.streams_;
    streams.erase(std::remove(streams.begin(), streams.end(), this), streams.end());
}

bool PulsePlaybackStream::start()
{
    PulseConnection& connection = system_.connection_;
    PulseConnection::Lock lock(connection);
    if (running_) return true;
    pa_context* context = connection.context();
    if (!context || !openStream(context)) return false;
    // The stream's state callback wakes this wait; a stream closed in the meantime ends the wait
    // too.
    const bool settled = connection.waitFor(
        [this] { return !stream_ || pa_stream_get_state(stream_) != PA_STREAM_CREATING; }, streamStartSeconds);
    if (!settled || !stream_ || pa_stream_get_state(stream_) != PA_STREAM_READY) {
        // A stream that failed, or is still creating after the wait, is closed, and running_ stays
        // false.
        closeStream();
        return false;
    }
    running_ = true;
    return true;
}

void PulsePlaybackStream::stop()
{
    PulseConnection::Lock lock(system_.connection_);
    // Cleared before closing, so a later sinkArrived() does not reopen the stream.
    running_ = false;
    closeStream();
}

bool PulsePlaybackStream::isRunning() const
{
    PulseConnection::Lock lock(system_.connection_);
    return running_;
}

bool PulsePlaybackStream::isPlaying() const
{
    PulseConnection::Lock lock(system_.connection_);
    // running_ alone stays true while the sink or server is away, so this also requires a ready
    // stream.
    return running_ && stream_ && pa_stream_get_state(stream_) == PA_STREAM_READY;
}

// ---- Loop thread

bool PulsePlaybackStream::openStream(pa_context* context)
{
    closeStream();
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, rate_, uint8_t(channels_)};
    pa_channel_map map;
    pa_channel_map_init_auto(&map, channels_, PA_CHANNEL_MAP_DEFAULT);
    stream_ = pa_stream_new(context, streamName, &spec, &map);
    if (!stream_) return false;
    pa_stream_set_state_callback(stream_, &PulsePlaybackStream::streamStateChanged, this);
    pa_stream_set_write_callback(stream_, &PulsePlaybackStream::writeRequested, this);
    pa_stream_set_underflow_callback(stream_, &PulsePlaybackStream::underflowed, this);
    const pa_buffer_attr attributes = bufferAttributes(spec);
    // ADJUST_LATENCY makes tlength the overall latency. DONT_MOVE keeps the stream off other
    // sinks, so the stream dies with its sink and sinkArrived() reopens it.
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE | PA_STREAM_START_UNMUTED);
    if (pa_stream_connect_playback(stream_, sinkName_.c_str(), &attributes, flags, nullptr, nullptr) < 0) {
        closeStream();
        return false;
    }
    return true;
}

pa_buffer_attr PulsePlaybackStream::bufferAttributes(const pa_sample_spec& spec) const
{
    pa_buffer_attr attributes;
    // Fields set to -1 are left to the server. tlength follows the current target latency and
    // minreq follows requestSeconds, each converted through whole microseconds to bytes: at 48000
    // Hz stereo float (8 bytes a frame), a 0.05 s target gives 19200 bytes.
    attributes.maxlength = uint32_t(-1);
    attributes.tlength = uint32_t(pa_usec_to_bytes(pa_usec_t(targetLatency() * PA_USEC_PER_SEC), &spec));
    attributes.prebuf = uint32_t(-1);
    attributes.minreq = uint32_t(pa_usec_to_bytes(pa_usec_t(requestSeconds * PA_USEC_PER_SEC), &spec));
    attributes.fragsize = uint32_t(-1);
    return attributes;
}

void PulsePlaybackStream::closeStream()
{
    if (!stream_) return;
    // Callbacks are cleared first, so nothing reaches this object once stream_ is gone; a stream
    // that is already dead is only unreferenced.
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
    if (!isDead(stream_)) pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
}

void PulsePlaybackStream::sinkArrived(const std::string& name)
{
    // Acts only for a stream still meant to play, and only for its own sink.
    if (!running_ || name != sinkName_) return;
    if (stream_ && !isDead(stream_)) return;
    // Reopens without waiting, since the loop thread cannot wait for its own callbacks.
    if (pa_context* context = system_.connection_.context()) openStream(context);
}

void PulsePlaybackStream::connectionLost()
{
    // The stream died with its context; the stream plays again once the sink is back.
    closeStream();
}

void PulsePlaybackStream::streamStateChanged(pa_stream* stream, void* self)
{
    auto* playback = static_cast<PulsePlaybackStream*>(self);
    if (pa_stream_get_state(stream) == PA_STREAM_READY) playback->wakeSink(pa_stream_get_context(stream));
    playback->system_.connection_.wake();
}

void PulsePlaybackStream::wakeSink(pa_context* context)
{
    // PulseAudio's null sink renders in blocks as long as its latency allows (2 s while nothing
    // plays) and takes a new stream's lower latency only at its next wake-up: until then the
    // stream is not asked for audio, and the first words of a session pile up in the bridge.
    // Suspending and resuming the sink starts its clock afresh at the stream's latency. PipeWire
    // schedules by its graph and has no such wait.
    if (system_.live_.serverName.find("PipeWire") != std::string::npos) return;
    // Both requests go out in this order, suspend then resume. Neither is waited on, since this
    // runs on the loop thread.
    for (int suspend : {1, 0}) {
        if (pa_operation* operation
            = pa_context_suspend_sink_by_name(context, sinkName_.c_str(), suspend, nullptr, nullptr)) {
            pa_operation_unref(operation);
        }
    }
}

void PulsePlaybackStream::underflowed(pa_stream* stream, void* self)
{
    auto* playback = static_cast<PulsePlaybackStream*>(self);
    playback->underruns_.fetch_add(1, std::memory_order_relaxed);
    playback->system_.outputUnderruns_.fetch_add(1, std::memory_order_relaxed);
    const double latency = playback->targetLatency();
    if (latency >= maximumLatencySeconds) return;
    // Raises the target one step, clipped to the maximum, then sends it to the server as new
    // buffer attributes without waiting for the answer.
    playback->targetLatency_.store(
        std::min(maximumLatencySeconds, latency + latencyStepSeconds), std::memory_order_relaxed);
    const pa_buffer_attr attributes = playback->bufferAttributes(*pa_stream_get_sample_spec(stream));
    if (pa_operation* operation = pa_stream_set_buffer_attr(stream, &attributes, nullptr, nullptr)) {
        pa_operation_unref(operation);
    }
}

void PulsePlaybackStream::writeRequested(pa_stream*, size_t bytes, void* self)
{
    static_cast<PulsePlaybackStream*>(self)->fill(bytes);
}

void PulsePlaybackStream::fill(size_t bytes)
{
    const size_t frameBytes = sizeof(float) * channels_;
    // One request may take several rounds because capacityFrames_ caps each round: at 48000 Hz
    // stereo, a request for 100000 frames is rendered as 48000, 48000 and 4000 frames when the
    // server's buffer allows.
    while (stream_ && bytes >= frameBytes) {
        void* data = nullptr;
        size_t size = bytes;
        if (pa_stream_begin_write(stream_, &data, &size) < 0 || !data) return;
        const size_t frames = std::min({size / frameBytes, bytes / frameBytes, capacityFrames_});
        // Zero frames means the offered buffer holds less than one frame, so the write is
        // cancelled.
        if (frames == 0) {
            pa_stream_cancel_write(stream_);
            return;
        }
        float* left = channelBuffers_[0];
        float* right = channelBuffers_[1];
        if (render_) {
            render_(std::span<float* const>(channelBuffers_, channels_), uint32_t(frames));
        } else {
            std::fill(scratch_.begin(), scratch_.end(), 0.0f);
        }
        auto* out = static_cast<float*>(data);
        // Interleaves the planar buffers: frame i of the first channel goes to out[i * channels_],
        // and the second channel, when its buffer pointer is set, goes right after it.
        for (size_t i = 0; i < frames; ++i) {
            out[i * channels_] = left[i];
            if (right) out[i * channels_ + 1] = right[i];
        }
        // A failed write ends the fill without counting those frames.
        if (pa_stream_write(stream_, data, frames * frameBytes, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
        renderedFrames_.fetch_add(frames, std::memory_order_relaxed);
        bytes -= frames * frameBytes;
    }
}

} // namespace tovaro
