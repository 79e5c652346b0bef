#include "voice/VirtualMicAudioBridge.h"

#include "core/Text.h"
#include "voice/AudioProperties.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace tovaro {

using namespace coreaudio;

namespace {

constexpr double highestNominalRate = 4294967295.0;
constexpr double minimumBufferedSamples = 48000; // the ring and a block's output: at least 1 s at 48 kHz

// One second at the device rate, never less than 48000 samples.
std::ptrdiff_t oneSecondOfSamples(double rate)
{
    return std::ptrdiff_t(std::max(std::ceil(rate), minimumBufferedSamples));
}

AudioStreamBasicDescription stereoFloatFormat(double rate)
{
    AudioStreamBasicDescription format;
    format.mSampleRate = rate;
    format.mFormatID = kAudioFormatLinearPCM;
    format.mFormatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked | kAudioFormatFlagIsNonInterleaved;
    format.mBytesPerPacket = sizeof(float);
    format.mFramesPerPacket = 1;
    format.mBytesPerFrame = sizeof(float);
    format.mChannelsPerFrame = 2;
    format.mBitsPerChannel = 32;
    return format;
}

} // namespace

const std::vector<std::string>& VirtualMicAudioBridge::preferredHints()
{
    static const std::vector<std::string> hints{"Vendrel", "BlackHole"};
    return hints;
}

VirtualMicAudioBridge::VirtualMicAudioBridge(AudioHardware& hardware, const PlayoutReserve::Settings& reserve)
    : hardware_(hardware)
    , reserveSettings_(reserve)
{
}

VirtualMicAudioBridge::~VirtualMicAudioBridge()
{
    stop();
}

std::optional<VirtualMicAudioBridge::LoopbackDevice> VirtualMicAudioBridge::findLoopbackDevice(
    const AudioHardware& hardware, std::span<const std::string> hints)
{
    struct Candidate {
        AudioObjectID id;
        std::string name;
    };
    std::vector<Candidate> candidates;
    const auto ids
        = AudioProperties::ids(hardware, kAudioHardwarePropertyDevices).value_or(std::vector<AudioObjectID>{});
    for (AudioObjectID id : ids) {
        const auto streamsSize = AudioProperties::dataSize(
            hardware, id, AudioProperties::address(kAudioDevicePropertyStreams, kAudioObjectPropertyScopeOutput));
        if (!streamsSize || *streamsSize < sizeof(AudioObjectID)) continue;
        auto name = AudioProperties::stringValue(hardware, id, AudioProperties::address(kAudioObjectPropertyName));
        if (!name) continue;
        candidates.push_back({id, std::move(*name)});
    }

    for (const std::string& hint : hints) {
        if (hint.empty()) continue;
        for (const Candidate& candidate : candidates) {
            if (!text::caseInsensitiveContains(candidate.name, hint)) continue;
            const auto rate = AudioProperties::float64Value(
                hardware, candidate.id, AudioProperties::address(kAudioDevicePropertyNominalSampleRate));
            const bool usable = rate && std::isfinite(*rate) && *rate > 0 && *rate <= highestNominalRate;
            return LoopbackDevice{candidate.id, candidate.name, usable ? *rate : defaultSampleRate};
        }
    }
    return std::nullopt;
}

std::optional<VirtualMicAudioBridge::LoopbackDevice> VirtualMicAudioBridge::findBlackHoleDevice(
    const AudioHardware& hardware)
{
    return findLoopbackDevice(hardware, preferredHints());
}

bool VirtualMicAudioBridge::start()
{
    std::lock_guard guard(lock_);
    if (audioUnit_) return true;
    const auto device = findLoopbackDevice(hardware_, preferredHints());
    if (!device) return false;

    std::unique_ptr<BridgePlayout> playout;
    try {
        playout = std::make_unique<BridgePlayout>(
            oneSecondOfSamples(device->sampleRate), device->sampleRate, reserveSettings_);
    } catch (const std::bad_alloc&) {
        return false; // a rate too high to buffer a second of: no bridge rather than a crash
    }
    auto unit = openUnit(*device, *playout);
    if (!unit) return false;

    audioUnit_ = std::move(unit);
    playout_ = std::move(playout);
    outputRate_ = device->sampleRate;
    deviceName_ = device->name;
    return true;
}

// Creates, configures and starts a HAL output unit that plays `playout` into the device. On any
// error the half-made unit is uninitialised where needed and disposed, and nullptr returned.
std::unique_ptr<AudioOutputUnit> VirtualMicAudioBridge::openUnit(const LoopbackDevice& device, BridgePlayout& playout)
{
    const AudioComponentDescription halOutput{
        kAudioUnitType_Output, kAudioUnitSubType_HALOutput, kAudioUnitManufacturer_Apple, 0, 0};
    auto unit = hardware_.newOutputUnit(halOutput);
    if (!unit) return nullptr;

    const bool configured = unit->setEnableIO(kAudioUnitScope_Output, 0, true) == noErr
        && unit->setEnableIO(kAudioUnitScope_Input, 1, false) == noErr && unit->setCurrentDevice(device.id) == noErr
        && unit->setStreamFormat(kAudioUnitScope_Input, 0, stereoFloatFormat(device.sampleRate)) == noErr
        && unit->setRenderCallback(kAudioUnitScope_Input, 0, &render, &playout) == noErr;
    if (!configured || unit->initialize() != noErr) return nullptr;
    if (unit->start() != noErr) {
        unit->uninitialize();
        return nullptr;
    }
    return unit;
}

void VirtualMicAudioBridge::stop()
{
    std::lock_guard guard(lock_);
    // The unit goes first: once it is stopped and disposed no render callback can reach the ring.
    if (audioUnit_) {
        audioUnit_->stop();
        audioUnit_->uninitialize();
        audioUnit_.reset();
    }
    if (playout_) {
        playout_->clear();
        finishedRuns_.insertedSilenceFrames += playout_->insertedSilenceFrames();
        finishedRuns_.underruns += playout_->underruns();
        playout_.reset();
    }
    resetStream();
    deviceName_.reset();
}

void VirtualMicAudioBridge::resetStream()
{
    inputRate_.reset();
    nextInputPosition_ = 1.0;
    previousSample_.reset();
}

void VirtualMicAudioBridge::enqueueMono(std::span<const float> samples, double rate)
{
    if (samples.empty() || !std::isfinite(rate) || rate <= 0) return;
    std::lock_guard guard(lock_);
    if (!audioUnit_ || !playout_) return;

    if (!inputRate_ || *inputRate_ != rate) {
        resetStream();
        inputRate_ = rate;
    }
    const float last = samples.back();
    if (std::abs(rate - outputRate_) < 1) {
        previousSample_ = last;
        playout_->write(samples);
        return;
    }

    // Linear interpolation. Positions count in input samples: 0 is the last sample of the
    // previous block (or this block's first after a reset), k is samples[k - 1].
    const double step = rate / outputRate_;
    const auto limit = size_t(oneSecondOfSamples(outputRate_));
    const double n = double(samples.size());
    double p = nextInputPosition_;
    // A block too long to turn into at most `limit` outputs keeps only its last `limit`, on the
    // same grid of positions.
    if ((n - p) / step >= double(limit)) p = n - std::fmod(n - p, step) - step * double(limit - 1);

    const float origin = previousSample_.value_or(samples.front());
    const auto valueAt = [&](size_t position) { return position == 0 ? origin : samples[position - 1]; };
    resampled_.clear();
    while (p <= n && resampled_.size() < limit) {
        const double at = std::max(p, 0.0);
        const auto i = size_t(at);
        const double a = valueAt(i);
        const double b = i == samples.size() ? a : valueAt(i + 1);
        resampled_.push_back(float(a + (b - a) * (at - double(i))));
        p += step;
    }
    nextInputPosition_ = p - n;
    previousSample_ = last;
    if (!resampled_.empty()) playout_->write(resampled_);
}

OSStatus VirtualMicAudioBridge::render(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp*, uint32_t,
    uint32_t frames, AudioBufferList* buffers)
{
    // A list without buffers counts as missing: there is no buffer 0 to read.
    if (!buffers || frames == 0 || buffers->mNumberBuffers == 0 || !buffers->mBuffers) return noErr;
    auto* playout = static_cast<BridgePlayout*>(refCon);
    const AudioBuffer& leftBuffer = buffers->mBuffers[0];
    if (!playout || !leftBuffer.mData) return noErr;
    auto* left = static_cast<float*>(leftBuffer.mData);
    const AudioBuffer* rightBuffer = buffers->mNumberBuffers >= 2 ? &buffers->mBuffers[1] : nullptr;
    auto* right = rightBuffer ? static_cast<float*>(rightBuffer->mData) : nullptr;

    // Never write past a buffer that holds fewer floats than the frame count.
    const uint32_t leftFrames = std::min<uint32_t>(frames, leftBuffer.mDataByteSize / sizeof(float));
    uint32_t shared = leftFrames;
    if (right) shared = std::min<uint32_t>(shared, rightBuffer->mDataByteSize / sizeof(float));
    playout->render(left, right, shared);
    std::fill(left + shared, left + leftFrames, 0.0f);
    return noErr;
}

bool VirtualMicAudioBridge::isRunning() const
{
    std::lock_guard guard(lock_);
    return audioUnit_ != nullptr;
}

std::optional<std::string> VirtualMicAudioBridge::targetDeviceName() const
{
    std::lock_guard guard(lock_);
    return deviceName_;
}

double VirtualMicAudioBridge::outputRate() const
{
    std::lock_guard guard(lock_);
    return outputRate_;
}

std::optional<double> VirtualMicAudioBridge::inputRate() const
{
    std::lock_guard guard(lock_);
    return inputRate_;
}

double VirtualMicAudioBridge::nextInputPosition() const
{
    std::lock_guard guard(lock_);
    return nextInputPosition_;
}

std::optional<float> VirtualMicAudioBridge::previousSample() const
{
    std::lock_guard guard(lock_);
    return previousSample_;
}

VirtualMicAudioBridge::PlayoutStatistics VirtualMicAudioBridge::playoutStatistics() const
{
    std::lock_guard guard(lock_);
    PlayoutStatistics statistics = finishedRuns_;
    if (playout_) {
        statistics.insertedSilenceFrames += playout_->insertedSilenceFrames();
        statistics.underruns += playout_->underruns();
    }
    return statistics;
}

size_t VirtualMicAudioBridge::reserveFrames() const
{
    std::lock_guard guard(lock_);
    return playout_ ? playout_->reserveFrames() : 0;
}

} // namespace tovaro
