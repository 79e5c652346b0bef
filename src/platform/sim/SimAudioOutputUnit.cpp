/*
 * Simulates a HAL output unit. Each setter first takes any status the system injects for that
 * call, then checks the unit's state and arguments, and logs the call with its outcome.
 * Configuration is refused once the unit is initialized. initialize resolves the device and checks
 * it against the enabled elements and the format. start fixes the rate, the channel count and the
 * planar float buffers. Rendering runs either on a free-running thread of the unit's own or, in
 * virtual time, in whole buffers paced by a main-queue timer, with each buffer reported to the
 * system as played at a device frame index.
 */
#include "platform/sim/SimAudioOutputUnit.h"

#include "platform/sim/SimAudioSystem.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace tovaro {

using namespace coreaudio;

namespace {

// Only builds log text; a scope outside the three known ones is printed as its number.
std::string scopeName(AudioUnitScope scope)
{
    switch (scope) {
    case kAudioUnitScope_Global:
        return "global";
    case kAudioUnitScope_Input:
        return "input";
    case kAudioUnitScope_Output:
        return "output";
    default:
        return std::to_string(scope);
    }
}

std::string formatText(const AudioStreamBasicDescription& f)
{
    std::string rate = std::to_string(f.mSampleRate);
    rate.erase(rate.find_last_not_of('0') + 1);
    if (!rate.empty() && rate.back() == '.') rate.pop_back();
    const bool isFloat = f.mFormatFlags & kAudioFormatFlagIsFloat;
    const bool nonInterleaved = f.mFormatFlags & kAudioFormatFlagIsNonInterleaved;
    return rate + "," + std::to_string(f.mChannelsPerFrame) + "ch," + (isFloat ? "float" : "int") + ","
        + (nonInterleaved ? "non-interleaved" : "interleaved");
}

bool supportedFormat(const AudioStreamBasicDescription& f)
{
    // Non-interleaved float means each channel has its own buffer of one float per frame, so the
    // bytes per frame and per packet are 4 whatever the channel count.
    const AudioFormatFlags required = kAudioFormatFlagIsFloat | kAudioFormatFlagIsNonInterleaved;
    return f.mFormatID == kAudioFormatLinearPCM && (f.mFormatFlags & required) == required
        && !(f.mFormatFlags & kAudioFormatFlagIsBigEndian) && f.mBitsPerChannel == 32
        && f.mBytesPerFrame == sizeof(float) && f.mBytesPerPacket == sizeof(float) && f.mFramesPerPacket == 1
        && (f.mChannelsPerFrame == 1 || f.mChannelsPerFrame == 2) && std::isfinite(f.mSampleRate) && f.mSampleRate > 0;
}

} // namespace

SimAudioOutputUnit::SimAudioOutputUnit(SimAudioSystem& system)
    : system_(&system)
{
}

SimAudioOutputUnit::~SimAudioOutputUnit()
{
    // While the system still exists, stop renders what is due and logs before the system forgets
    // the unit; halt runs in either case so that no render thread outlives the object.
    if (system_) {
        if (running_) stop();
        system_->unitDisposed(this);
    }
    halt();
}

void SimAudioOutputUnit::halt()
{
    // The thread is joined before the timer is cancelled and running_ is cleared, so no render is
    // still in flight when the running-changed observer hears false.
    if (renderThread_.joinable()) {
        renderThreadRunning_.store(false, std::memory_order_release);
        renderThread_.join();
    }
    timer_.cancel();
    const bool wasRunning = running_;
    running_ = false;
    // It is reported only if the unit was running, so halting an idle unit stays silent.
    if (wasRunning && system_ && system_->onOutputUnitRunningChanged)
        system_->onOutputUnitRunningChanged(device_, false);
}

OSStatus SimAudioOutputUnit::setEnableIO(AudioUnitScope scope, AudioUnitElement element, bool enable)
{
    if (!system_) return kAudioHardwareBadObjectError;
    const std::string call
        = "enableIO(" + scopeName(scope) + "," + std::to_string(element) + "," + (enable ? "on" : "off") + ")";
    // The injected status is checked before anything else, so an injected failure leaves the
    // unit's state unchanged and is still logged.
    OSStatus status = system_->injectedStatus(SimAudioUnitCall::enableIO);
    if (status == noErr) {
        if (initialized_) {
            status = kAudioUnitErr_Initialized;
        } else if (scope == kAudioUnitScope_Output && element == 0) {
            outputEnabled_ = enable;
        } else if (scope == kAudioUnitScope_Input && element == 1) {
            inputEnabled_ = enable;
        } else {
            status = kAudioUnitErr_InvalidElement;
        }
    }
    system_->logUnitCall(call, status);
    return status;
}

OSStatus SimAudioOutputUnit::setCurrentDevice(AudioObjectID device)
{
    if (!system_) return kAudioHardwareBadObjectError;
    const std::string call = "currentDevice(" + std::to_string(device) + ")";
    OSStatus status = system_->injectedStatus(SimAudioUnitCall::currentDevice);
    if (status == noErr) {
        if (initialized_) {
            status = kAudioUnitErr_Initialized;
        } else if (!system_->device(device)) {
            status = kAudioUnitErr_InvalidPropertyValue;
        } else {
            device_ = device;
        }
    }
    system_->logUnitCall(call, status);
    return status;
}

OSStatus SimAudioOutputUnit::setStreamFormat(
    AudioUnitScope scope, AudioUnitElement element, const AudioStreamBasicDescription& format)
{
    if (!system_) return kAudioHardwareBadObjectError;
    const std::string call
        = "streamFormat(" + scopeName(scope) + "," + std::to_string(element) + "," + formatText(format) + ")";
    OSStatus status = system_->injectedStatus(SimAudioUnitCall::streamFormat);
    if (status == noErr) {
        if (initialized_) {
            status = kAudioUnitErr_Initialized;
        } else if (scope != kAudioUnitScope_Input) {
            status = kAudioUnitErr_InvalidScope;
        } else if (element != 0) {
            status = kAudioUnitErr_InvalidElement;
        } else if (!supportedFormat(format)) {
            status = kAudioUnitErr_FormatNotSupported;
        } else {
            format_ = format;
        }
    }
    system_->logUnitCall(call, status);
    return status;
}

OSStatus SimAudioOutputUnit::setRenderCallback(
    AudioUnitScope scope, AudioUnitElement element, AURenderCallback callback, void* refCon)
{
    if (!system_) return kAudioHardwareBadObjectError;
    const std::string call = "renderCallback(" + scopeName(scope) + "," + std::to_string(element) + ")";
    OSStatus status = system_->injectedStatus(SimAudioUnitCall::renderCallback);
    if (status == noErr) {
        // Unlike the other setters, the callback may be replaced while the unit is initialized,
        // but not while it runs, because the render thread reads callback_ without a lock.
        if (running_) {
            status = kAudioUnitErr_CannotDoInCurrentContext;
        } else if (scope != kAudioUnitScope_Input) {
            status = kAudioUnitErr_InvalidScope;
        } else if (element != 0) {
            status = kAudioUnitErr_InvalidElement;
        } else {
            callback_ = callback;
            refCon_ = refCon;
        }
    }
    system_->logUnitCall(call, status);
    return status;
}

OSStatus SimAudioOutputUnit::initialize()
{
    if (!system_) return kAudioHardwareBadObjectError;
    OSStatus status = system_->injectedStatus(SimAudioUnitCall::initialize);
    // Calling initialize on a unit that is already initialized returns the injected status without
    // checking anything again.
    if (status == noErr && !initialized_) {
        // With no device set, the system's default output at this moment is bound for good. Later
        // changes of the default do not move the unit.
        if (device_ == kAudioObjectUnknown) device_ = system_->defaultOutput_;
        const SimAudioDevice* device = system_->device(device_);
        if (!device || !outputEnabled_) {
            status = kAudioUnitErr_NoConnection;
        } else if (device->outputStreams == 0 || (inputEnabled_ && device->inputStreams == 0)) {
            status = kAudioUnitErr_FailedInitialization;
        } else if (format_ && format_->mSampleRate != device->nominalSampleRate) {
            status = kAudioUnitErr_FormatNotSupported;
        } else {
            initialized_ = true;
        }
    }
    system_->logUnitCall("initialize", status);
    return status;
}

OSStatus SimAudioOutputUnit::uninitialize()
{
    // It never fails and takes no injected status, so a teardown sequence always completes.
    if (!system_) return kAudioHardwareBadObjectError;
    if (running_) stop();
    initialized_ = false;
    system_->logUnitCall("uninitialize");
    return noErr;
}

OSStatus SimAudioOutputUnit::start()
{
    if (!system_) return kAudioHardwareBadObjectError;
    OSStatus status = system_->injectedStatus(SimAudioUnitCall::start);
    if (status == noErr && !initialized_) status = kAudioUnitErr_Uninitialized;
    const SimAudioDevice* device = system_->device(device_);
    if (status == noErr && !device) status = kAudioHardwareBadDeviceError;
    // Starting a unit that already runs returns success without resetting the buffers or the frame
    // count.
    const bool starting = status == noErr && !running_;
    if (starting) {
        // With no set format, the unit renders stereo at the device's nominal rate.
        rate_ = format_ ? format_->mSampleRate : device->nominalSampleRate;
        channels_ = format_ ? format_->mChannelsPerFrame : 2;
        bufferFrames_ = system_->ioBufferFrames();
        // The buffers are planar: channel c occupies floats c·bufferFrames_ up to
        // (c+1)·bufferFrames_.
        buffers_.assign(size_t(channels_) * bufferFrames_, 0.0f);
        renderedFrames_ = 0;
        running_ = true;
        if (system_->realTimeThreads_) {
            renderThreadRunning_.store(true, std::memory_order_release);
            // The observer is copied when the unit starts, so replacing the system's observer
            // later does not reach a running thread. Buffers are rendered back to back with no
            // pacing, and their sample times count from 0.
            renderThread_ = std::thread([this, observer = system_->onRealTimeRender] {
                for (size_t frame = 0; renderThreadRunning_.load(std::memory_order_acquire); frame += bufferFrames_) {
                    renderBuffer(bufferFrames_, double(frame));
                    if (observer) {
                        const std::span<const float> all(buffers_);
                        // For mono, `all` is exactly one buffer long, so both spans show the same
                        // samples.
                        observer(all.first(bufferFrames_), channels_ == 2 ? all.subspan(bufferFrames_) : all);
                    }
                    std::this_thread::yield();
                }
            });
        } else {
            startTime_ = system_->now();
            // Maps the start time onto the device's frame timeline; for example, a start at 0.5 s
            // at 48000 gives frame 24000.
            firstFrame_ = size_t(std::llround(startTime_ * rate_));
            if (system_->queue_) {
                // With 512 frames at 48000 the timer fires about every 10.67 ms. Without a queue,
                // nothing renders until renderUntil is called directly.
                const double period = bufferFrames_ / rate_;
                timer_ = system_->queue_->every(period, period, [this] { renderUntil(system_->now()); });
            }
        }
    }
    system_->logUnitCall("start", status);
    // The running-changed observer is called after the log entry, and only when the unit actually
    // started.
    if (starting && system_->onOutputUnitRunningChanged) system_->onOutputUnitRunningChanged(device_, true);
    return status;
}

OSStatus SimAudioOutputUnit::stop()
{
    if (!system_) return kAudioHardwareBadObjectError;
    // What was due by now has played; the rest of the current buffer never will.
    if (running_) renderUntil(system_->now());
    halt();
    system_->logUnitCall("stop");
    return noErr;
}

void SimAudioOutputUnit::renderUntil(double time)
{
    // It does nothing in real-time mode, where the thread renders, or after the device has been
    // removed.
    if (!running_ || renderThread_.joinable() || !system_ || !system_->device(device_)) return;
    const double elapsed = (time - startTime_) * rate_;
    if (elapsed < 0) return;
    // A whisker of tolerance so that a buffer due exactly at `time` is not lost to rounding.
    const auto due = size_t(std::floor(elapsed + 1e-6));
    while (renderedFrames_ + bufferFrames_ <= due) {
        renderBuffer(bufferFrames_, double(firstFrame_ + renderedFrames_));
        const std::span<const float> all(buffers_);
        system_->played(device_, firstFrame_ + renderedFrames_, all.first(bufferFrames_),
            channels_ == 2 ? all.subspan(bufferFrames_) : all.first(bufferFrames_));
        renderedFrames_ += bufferFrames_;
    }
}

void SimAudioOutputUnit::renderBuffer(uint32_t frames, double sampleTime)
{
    // Without a callback the unit plays silence.
    std::fill(buffers_.begin(), buffers_.end(), callback_ ? std::numeric_limits<float>::quiet_NaN() : 0.0f);
    if (!callback_) return;
    AudioBuffer list[2];
    // There are at most two channels, because the format check allows only one or two and the
    // default is two, so the two-entry array always suffices.
    for (uint32_t channel = 0; channel < channels_; ++channel) {
        list[channel].mNumberChannels = 1;
        list[channel].mDataByteSize = frames * sizeof(float);
        list[channel].mData = buffers_.data() + size_t(channel) * bufferFrames_;
    }
    AudioBufferList bufferList{channels_, list};
    AudioUnitRenderActionFlags flags = 0;
    // The callback's sample time is the device frame in virtual time but a count from zero in
    // real-time mode, and it always renders bus 0.
    const AudioTimeStamp timeStamp{sampleTime, 0};
    callback_(refCon_, &flags, &timeStamp, 0, frames, &bufferList);
}

} // namespace tovaro
