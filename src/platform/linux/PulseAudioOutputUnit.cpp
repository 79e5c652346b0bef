/*
 * Plays audio from a render callback into a sound-server sink through a libpulse playback stream.
 * The setters run on the owner's thread and fix the device, format and callback only while the
 * unit is uninitialized. initialize() chooses the channels, the rate and a one-second scratch
 * buffer, and start() opens the stream under the loop lock and waits until it is ready or has
 * failed. On the loop thread, the write callback renders into per-channel scratch and interleaves
 * the result into the server's buffer, and each underflow raises the requested latency. The
 * hardware keeps a list of the live units and calls sinkArrived and connectionLost on them, so a
 * running unit reopens its stream when its sink returns.
 */
#include "platform/linux/PulseAudioOutputUnit.h"

#include "platform/linux/PulseAudioHardware.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tovaro {

using namespace coreaudio;

namespace {

// How long start() waits for a new stream to leave the creating state before it gives up.
constexpr double streamStartSeconds = 2.0;

// Accepts only what fill() can copy: little-endian float32, non-interleaved, one float per frame
// in each buffer, one or two channels, and a finite rate from 1 Hz to the library's maximum. For
// example, stereo non-interleaved float with mBytesPerFrame 4 passes, while interleaved stereo
// with mBytesPerFrame 8 fails.
bool supportedFormat(const AudioStreamBasicDescription& f)
{
    const AudioFormatFlags required = kAudioFormatFlagIsFloat | kAudioFormatFlagIsNonInterleaved;
    return f.mFormatID == kAudioFormatLinearPCM && (f.mFormatFlags & required) == required
        && !(f.mFormatFlags & kAudioFormatFlagIsBigEndian) && f.mBitsPerChannel == 32
        && f.mBytesPerFrame == sizeof(float) && f.mBytesPerPacket == sizeof(float) && f.mFramesPerPacket == 1
        && (f.mChannelsPerFrame == 1 || f.mChannelsPerFrame == 2) && std::isfinite(f.mSampleRate) && f.mSampleRate >= 1
        && f.mSampleRate <= PA_RATE_MAX;
}

// A failed or terminated stream is already finished, so closeStream only drops its reference
// instead of disconnecting it.
bool isDead(pa_stream* stream)
{
    const pa_stream_state_t state = pa_stream_get_state(stream);
    return state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED;
}

} // namespace

PulseAudioOutputUnit::PulseAudioOutputUnit(PulseAudioHardware& hardware)
    : hardware_(hardware)
{
    // Registers under the loop lock because the loop thread walks the hardware's unit list when a
    // sink arrives or the connection drops.
    PulseConnection::Lock lock(hardware_.connection_);
    hardware_.units_.push_back(this);
}

PulseAudioOutputUnit::~PulseAudioOutputUnit()
{
    // Stops first so that no stream callback still points at this object once it leaves the list.
    stop();
    PulseConnection::Lock lock(hardware_.connection_);
    auto& units = hardware_.units_;
    units.erase(std::remove(units.begin(), units.end(), this), units.end());
}

OSStatus PulseAudioOutputUnit::setEnableIO(AudioUnitScope scope, AudioUnitElement element, bool enable)
{
    // Element 0 of the output scope is the playback side and element 1 of the input scope is the
    // recording side; any other pair is rejected.
    if (initialized_) return kAudioUnitErr_Initialized;
    if (scope == kAudioUnitScope_Output && element == 0) {
        outputEnabled_ = enable;
    } else if (scope == kAudioUnitScope_Input && element == 1) {
        inputEnabled_ = enable;
    } else {
        return kAudioUnitErr_InvalidElement;
    }
    return noErr;
}

OSStatus PulseAudioOutputUnit::setCurrentDevice(AudioObjectID device)
{
    if (initialized_) return kAudioUnitErr_Initialized;
    // Accepts only an id the hardware maps to a sink, so a source id or a process id is refused.
    if (!hardware_.sinkDevice(device)) return kAudioUnitErr_InvalidPropertyValue;
    device_ = device;
    return noErr;
}

OSStatus PulseAudioOutputUnit::setStreamFormat(
    AudioUnitScope scope, AudioUnitElement element, const AudioStreamBasicDescription& format)
{
    if (initialized_) return kAudioUnitErr_Initialized;
    if (scope != kAudioUnitScope_Input) return kAudioUnitErr_InvalidScope;
    if (element != 0) return kAudioUnitErr_InvalidElement;
    if (!supportedFormat(format)) return kAudioUnitErr_FormatNotSupported;
    format_ = format;
    return noErr;
}

OSStatus PulseAudioOutputUnit::setRenderCallback(
    AudioUnitScope scope, AudioUnitElement element, AURenderCallback callback, void* refCon)
{
    {
        PulseConnection::Lock lock(hardware_.connection_);
        // This setter checks running_ under the loop lock rather than initialized_, because fill()
        // reads callback_ on the loop thread while the unit runs.
        if (running_) return kAudioUnitErr_CannotDoInCurrentContext;
    }
    if (scope != kAudioUnitScope_Input) return kAudioUnitErr_InvalidScope;
    if (element != 0) return kAudioUnitErr_InvalidElement;
    callback_ = callback;
    refCon_ = refCon;
    return noErr;
}

OSStatus PulseAudioOutputUnit::initialize()
{
    // A second call keeps the first setup.
    if (initialized_) return noErr;
    // With no device chosen, the default output device is used. If that answer is missing or has
    // the wrong size, device_ stays unknown and the sink check below fails.
    if (device_ == kAudioObjectUnknown) {
        auto data = hardware_.propertyData(kAudioObjectSystemObject,
            {kAudioHardwarePropertyDefaultOutputDevice, kAudioObjectPropertyScopeGlobal,
                kAudioObjectPropertyElementMain},
            sizeof(AudioObjectID));
        if (data && data->size() == sizeof(AudioObjectID)) std::memcpy(&device_, data->data(), sizeof device_);
    }
    const auto sink = hardware_.sinkDevice(device_);
    if (!sink || !outputEnabled_) return kAudioUnitErr_NoConnection;
    if (inputEnabled_) return kAudioUnitErr_FailedInitialization; // a sink has no input to record
    // Without a set format, the unit plays stereo at the sink's own rate, or at 48000 when the
    // sink reports 0. A set rate of 44100.4 is rounded to 44100.
    channels_ = format_ ? format_->mChannelsPerFrame : 2;
    rate_ = format_ ? uint32_t(std::lround(format_->mSampleRate)) : (sink->rate ? sink->rate : 48000);
    // One second of room: the server asks for far less at a time, and a larger request is
    // filled in pieces.
    capacityFrames_ = rate_;
    // Channels lie back to back in scratch. For stereo at 48000 Hz that is 96000 floats, with the
    // right channel starting at index 48000.
    scratch_.assign(size_t(channels_) * capacityFrames_, 0.0f);
    initialized_ = true;
    return noErr;
}

OSStatus PulseAudioOutputUnit::uninitialize()
{
    // Stops first so that no stream outlives the configuration it was opened with.
    stop();
    initialized_ = false;
    return noErr;
}

OSStatus PulseAudioOutputUnit::start()
{
    if (!initialized_) return kAudioUnitErr_Uninitialized;
    // Checked again because the sink may have gone since initialize().
    const auto sink = hardware_.sinkDevice(device_);
    if (!sink) return kAudioHardwareBadDeviceError;
    {
        PulseConnection& connection = hardware_.connection_;
        PulseConnection::Lock lock(connection);
        // A unit that is already running keeps its one stream.
        if (running_) return noErr;
        pa_context* context = connection.context();
        if (!context) return kAudioHardwareNotRunningError;
        // Kept so that sinkArrived can reopen a stream into the same sink by name.
        sinkName_ = sink->name;
        if (!openStream(context)) return kAudioUnitErr_NoConnection;
        // The wait ends when streamStateChanged wakes it with a settled state, or when the stream
        // has been closed meanwhile.
        const bool settled = connection.waitFor(
            [this] { return !stream_ || pa_stream_get_state(stream_) != PA_STREAM_CREATING; }, streamStartSeconds);
        // A timeout, a closed stream, or a failed or terminated stream all end as no connection,
        // and the stream is closed so nothing is left half-open.
        if (!settled || !stream_ || pa_stream_get_state(stream_) != PA_STREAM_READY) {
            closeStream();
            return kAudioUnitErr_NoConnection;
        }
        running_ = true;
    }
    // Called outside the loop lock, so the callback can reach into the unit or the hardware.
    if (hardware_.onOutputUnitRunningChanged) hardware_.onOutputUnitRunningChanged(device_, true);
    return noErr;
}

OSStatus PulseAudioOutputUnit::stop()
{
    bool wasRunning = false;
    {
        PulseConnection::Lock lock(hardware_.connection_);
        wasRunning = running_;
        running_ = false;
        closeStream();
    }
    // Reported only when the unit really went from running to stopped, so stopping an idle unit
    // (as the destructor and uninitialize may do) stays silent.
    if (wasRunning && hardware_.onOutputUnitRunningChanged) hardware_.onOutputUnitRunningChanged(device_, false);
    return noErr;
}

bool PulseAudioOutputUnit::isPlaying() const
{
    PulseConnection::Lock lock(hardware_.connection_);
    // running_ stays true while the sink or the server is away; only the stream's state tells
    // whether audio is flowing.
    return running_ && stream_ && pa_stream_get_state(stream_) == PA_STREAM_READY;
}

// ---- Loop thread

bool PulseAudioOutputUnit::openStream(pa_context* context)
{
    // Any older stream is released before the new one replaces it, for example after a sink came
    // back.
    closeStream();
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, rate_, uint8_t(channels_)};
    pa_channel_map map;
    pa_channel_map_init_auto(&map, channels_, PA_CHANNEL_MAP_DEFAULT);
    stream_ = pa_stream_new(context, streamName, &spec, &map);
    if (!stream_) return false;
    pa_stream_set_state_callback(stream_, &PulseAudioOutputUnit::streamStateChanged, this);
    pa_stream_set_write_callback(stream_, &PulseAudioOutputUnit::writeRequested, this);
    pa_stream_set_underflow_callback(stream_, &PulseAudioOutputUnit::underflowed, this);
    const pa_buffer_attr attributes = bufferAttributes(spec);
    // DONT_MOVE keeps the stream on this sink, so it dies when the sink goes instead of moving
    // elsewhere. ADJUST_LATENCY lets the server size its buffering from tlength.
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE | PA_STREAM_START_UNMUTED);
    if (pa_stream_connect_playback(stream_, sinkName_.c_str(), &attributes, flags, nullptr, nullptr) < 0) {
        closeStream();
        return false;
    }
    return true;
}

pa_buffer_attr PulseAudioOutputUnit::bufferAttributes(const pa_sample_spec& spec) const
{
    // tlength follows the current, possibly raised, latency; minreq is the fixed request size; the
    // server picks the rest (-1). At 48 kHz stereo float (8 bytes per frame), 10 ms gives 3840
    // bytes and 2.5 ms gives 960 bytes.
    pa_buffer_attr attributes;
    attributes.maxlength = uint32_t(-1);
    attributes.tlength = uint32_t(pa_usec_to_bytes(pa_usec_t(targetLatency() * PA_USEC_PER_SEC), &spec));
    attributes.prebuf = uint32_t(-1);
    attributes.minreq = uint32_t(pa_usec_to_bytes(pa_usec_t(requestSeconds * PA_USEC_PER_SEC), &spec));
    attributes.fragsize = uint32_t(-1);
    return attributes;
}

void PulseAudioOutputUnit::closeStream()
{
    if (!stream_) return;
    // The callbacks are cleared first, so nothing reaches this unit through a stream that is being
    // torn down.
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
    if (!isDead(stream_)) pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
}

void PulseAudioOutputUnit::sinkArrived(const std::string& name)
{
    // Only a running unit whose own sink came back reopens; a stream that is still alive is left
    // alone.
    if (!running_ || name != sinkName_) return;
    if (stream_ && !isDead(stream_)) return;
    if (pa_context* context = hardware_.connection_.context()) openStream(context);
}

void PulseAudioOutputUnit::connectionLost()
{
    // The stream died with its context; the unit plays again once the sink is back.
    closeStream();
}

void PulseAudioOutputUnit::streamStateChanged(pa_stream* stream, void* self)
{
    auto* unit = static_cast<PulseAudioOutputUnit*>(self);
    // Every state change wakes a start() that is waiting; on ready, the sink is nudged first.
    if (pa_stream_get_state(stream) == PA_STREAM_READY) unit->wakeSink(pa_stream_get_context(stream));
    unit->hardware_.connection_.wake();
}

void PulseAudioOutputUnit::wakeSink(pa_context* context)
{
    // PulseAudio's null sink renders in blocks as long as its latency allows (2 s while nothing
    // plays) and takes a new stream's lower latency only at its next wake-up: until then the
    // stream is not asked for audio, and the first words of a session pile up in the bridge.
    // Suspending and resuming the sink starts its clock afresh at the stream's latency. PipeWire
    // schedules by its graph and has no such wait.
    if (hardware_.live_.serverName.find("PipeWire") != std::string::npos) return;
    // Suspends and then resumes the sink. Both requests are sent without waiting for their
    // answers.
    for (int suspend : {1, 0}) {
        if (pa_operation* operation
            = pa_context_suspend_sink_by_name(context, sinkName_.c_str(), suspend, nullptr, nullptr)) {
            pa_operation_unref(operation);
        }
    }
}

void PulseAudioOutputUnit::underflowed(pa_stream* stream, void* self)
{
    auto* unit = static_cast<PulseAudioOutputUnit*>(self);
    // Each underflow is counted for this unit and for the hardware. The latency then rises one
    // step at a time, 10 → 15 → 20 … 40 ms; at 40 ms the underflows are only counted.
    unit->underruns_.fetch_add(1, std::memory_order_relaxed);
    unit->hardware_.outputUnderruns_.fetch_add(1, std::memory_order_relaxed);
    const double latency = unit->targetLatency();
    if (latency >= maximumLatencySeconds) return;
    unit->targetLatency_.store(
        std::min(maximumLatencySeconds, latency + latencyStepSeconds), std::memory_order_relaxed);
    // Rebuilds the attributes from the stream's own sample spec with the new latency and asks the
    // server to apply them, without waiting for the answer.
    const pa_buffer_attr attributes = unit->bufferAttributes(*pa_stream_get_sample_spec(stream));
    if (pa_operation* operation = pa_stream_set_buffer_attr(stream, &attributes, nullptr, nullptr)) {
        pa_operation_unref(operation);
    }
}

void PulseAudioOutputUnit::writeRequested(pa_stream*, size_t bytes, void* self)
{
    static_cast<PulseAudioOutputUnit*>(self)->fill(bytes);
}

// Loops because begin_write may offer less than the request and because scratch holds at most one
// second. For example, stereo with 9600 bytes requested is 1200 frames: if begin_write offers 4800
// bytes, 600 frames are written, and the next pass writes the other 600.
void PulseAudioOutputUnit::fill(size_t bytes)
{
    const size_t frameBytes = sizeof(float) * channels_;
    while (stream_ && bytes >= frameBytes) {
        void* data = nullptr;
        size_t size = bytes;
        // If begin_write fails, the rest of the request is left unfilled.
        if (pa_stream_begin_write(stream_, &data, &size) < 0 || !data) return;
        const size_t frames = std::min({size / frameBytes, bytes / frameBytes, capacityFrames_});
        // Less than one whole frame offered: the write is cancelled.
        if (frames == 0) {
            pa_stream_cancel_write(stream_);
            return;
        }
        float* left = scratch_.data();
        float* right = channels_ == 2 ? scratch_.data() + capacityFrames_ : nullptr;
        // With a callback, each channel's buffer points into scratch; without one, the unit plays
        // silence.
        if (callback_) {
            AudioBuffer list[2];
            for (uint32_t channel = 0; channel < channels_; ++channel) {
                list[channel].mNumberChannels = 1;
                list[channel].mDataByteSize = uint32_t(frames * sizeof(float));
                list[channel].mData = scratch_.data() + channel * capacityFrames_;
            }
            AudioBufferList bufferList{channels_, list};
            AudioUnitRenderActionFlags flags = 0;
            // sampleTime_ counts every frame this unit has written, across stops and restarts.
            const AudioTimeStamp timeStamp{sampleTime_, 0};
            callback_(refCon_, &flags, &timeStamp, 0, uint32_t(frames), &bufferList);
        } else {
            std::fill(scratch_.begin(), scratch_.end(), 0.0f);
        }
        auto* out = static_cast<float*>(data);
        // Interleaves the channels: frame i goes to out[2i] and out[2i+1] for stereo, and to
        // out[i] for mono.
        for (size_t i = 0; i < frames; ++i) {
            out[i * channels_] = left[i];
            if (right) out[i * channels_ + 1] = right[i];
        }
        // A failed write is not counted and ends the loop.
        if (pa_stream_write(stream_, data, frames * frameBytes, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
        sampleTime_ += double(frames);
        renderedFrames_.fetch_add(frames, std::memory_order_relaxed);
        bytes -= frames * frameBytes;
    }
}

} // namespace tovaro
