#include "platform/sim/SimAudioSystem.h"

#include "platform/sim/SimAudioOutputUnit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tovaro {

using namespace coreaudio;

namespace {

template <typename T> std::vector<uint8_t> bytesOf(const T& value)
{
    std::vector<uint8_t> bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

std::vector<uint8_t> bytesOf(const std::vector<AudioObjectID>& ids)
{
    std::vector<uint8_t> bytes(ids.size() * sizeof(AudioObjectID));
    if (!ids.empty()) std::memcpy(bytes.data(), ids.data(), bytes.size());
    return bytes;
}

std::string statusText(OSStatus status)
{
    // Four printable characters read as a four-character code, anything else as a number.
    const auto code = uint32_t(status);
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char((code >> shift) & 0xFF);
        if (c < 0x20 || c > 0x7E) return std::to_string(status);
        text += c;
    }
    return "'" + text + "'";
}

} // namespace

SimAudioSystem::SimAudioSystem(MainQueue* queue)
    : queue_(queue)
    , epoch_(queue ? queue->now() : 0)
{
    addProcess(applicationProcessId, "com.vendrel.remote");
}

SimAudioSystem::~SimAudioSystem()
{
    for (SimAudioOutputUnit* unit : units_) {
        unit->halt();
        unit->detach();
    }
}

// ---- Devices

AudioObjectID SimAudioSystem::addDevice(SimAudioDevice info)
{
    const AudioObjectID id = nextObjectId_++;
    Device device;
    for (uint32_t i = 0; i < info.inputStreams; ++i) device.inputStreams.push_back(nextObjectId_++);
    for (uint32_t i = 0; i < info.outputStreams; ++i) device.outputStreams.push_back(nextObjectId_++);
    device.info = std::move(info);
    const bool hasInput = !device.inputStreams.empty();
    const bool hasOutput = !device.outputStreams.empty();
    devices_.emplace(id, std::move(device));
    deviceOrder_.push_back(id);
    if (hasOutput && defaultOutput_ == kAudioObjectUnknown) defaultOutput_ = id;
    if (hasInput && defaultInput_ == kAudioObjectUnknown) setDefaultInput(id);
    return id;
}

SimAudioSystem::StandardDevices SimAudioSystem::addStandardDevices()
{
    StandardDevices ids;
    ids.builtInMicrophone = addDevice(SimAudioDevice::builtInMicrophone());
    ids.builtInSpeakers = addDevice(SimAudioDevice::builtInSpeakers());
    ids.usbMicrophone = addDevice(SimAudioDevice::usbMicrophone());
    ids.aggregateDevice = addDevice(SimAudioDevice::aggregateDevice());
    ids.vendrelRemoteMic = addDevice(SimAudioDevice::vendrelRemoteMic());
    ids.blackHole2ch = addDevice(SimAudioDevice::blackHole2ch());
    return ids;
}

void SimAudioSystem::removeDevice(AudioObjectID id)
{
    if (!devices_.erase(id)) return;
    deviceOrder_.erase(std::remove(deviceOrder_.begin(), deviceOrder_.end(), id), deviceOrder_.end());
    if (defaultOutput_ == id) defaultOutput_ = firstDeviceWith(false);
    if (defaultInput_ == id) setDefaultInput(firstDeviceWith(true));
}

void SimAudioSystem::setNominalSampleRate(AudioObjectID id, double rate)
{
    if (Device* device = mutableDevice(id)) device->info.nominalSampleRate = rate;
}

const SimAudioDevice* SimAudioSystem::device(AudioObjectID id) const
{
    auto found = devices_.find(id);
    return found == devices_.end() ? nullptr : &found->second.info;
}

SimAudioSystem::Device* SimAudioSystem::mutableDevice(AudioObjectID id)
{
    auto found = devices_.find(id);
    return found == devices_.end() ? nullptr : &found->second;
}

std::optional<AudioObjectID> SimAudioSystem::deviceNamed(std::string_view name) const
{
    for (AudioObjectID id : deviceOrder_) {
        if (devices_.at(id).info.name == name) return id;
    }
    return std::nullopt;
}

AudioObjectID SimAudioSystem::firstDeviceWith(bool input) const
{
    for (AudioObjectID id : deviceOrder_) {
        const Device& device = devices_.at(id);
        if (!(input ? device.inputStreams : device.outputStreams).empty()) return id;
    }
    return kAudioObjectUnknown;
}

// ---- Default input

std::string SimAudioSystem::defaultInputName() const
{
    const SimAudioDevice* current = device(defaultInput_);
    return current ? current->name : std::string();
}

void SimAudioSystem::userSelectsDefaultInput(AudioObjectID id)
{
    changeDefaultInput(id);
}

OSStatus SimAudioSystem::changeDefaultInput(AudioObjectID id)
{
    auto found = devices_.find(id);
    if (found == devices_.end()) return kAudioHardwareBadObjectError;
    if (found->second.inputStreams.empty()) return kAudioHardwareIllegalOperationError;
    if (id != defaultInput_) setDefaultInput(id);
    return noErr;
}

void SimAudioSystem::setDefaultInput(AudioObjectID id)
{
    defaultInput_ = id;
    defaultInputHistory_.push_back(id);
    if (onDefaultInputChanged) onDefaultInputChanged(id, defaultInputName());
}

// ---- Processes

AudioObjectID SimAudioSystem::addProcess(int32_t pid, std::string bundleId)
{
    if (auto existing = processObject(pid)) return *existing;
    const AudioObjectID id = nextObjectId_++;
    processes_.emplace(id, Process{pid, std::move(bundleId), false});
    processOrder_.push_back(id);
    return id;
}

void SimAudioSystem::removeProcess(int32_t pid)
{
    if (auto id = processObject(pid)) {
        processes_.erase(*id);
        processOrder_.erase(std::remove(processOrder_.begin(), processOrder_.end(), *id), processOrder_.end());
    }
}

void SimAudioSystem::setRecording(int32_t pid, bool recording)
{
    const AudioObjectID id = addProcess(pid);
    processes_.at(id).runningInput = recording;
}

std::optional<AudioObjectID> SimAudioSystem::processObject(int32_t pid) const
{
    for (const auto& [id, process] : processes_) {
        if (process.pid == pid) return id;
    }
    return std::nullopt;
}

const SimAudioSystem::Process* SimAudioSystem::processById(AudioObjectID id) const
{
    auto found = processes_.find(id);
    return found == processes_.end() ? nullptr : &found->second;
}

// ---- Faults

void SimAudioSystem::failProperty(AudioObjectID object, AudioObjectPropertySelector selector, OSStatus status)
{
    failedProperties_[{object, selector}] = status;
}

void SimAudioSystem::overrideProperty(
    AudioObjectID object, AudioObjectPropertySelector selector, std::vector<uint8_t> data)
{
    overriddenProperties_[{object, selector}] = std::move(data);
}

void SimAudioSystem::clearPropertyFaults()
{
    failedProperties_.clear();
    overriddenProperties_.clear();
}

void SimAudioSystem::failOutputUnitCall(SimAudioUnitCall call, OSStatus status)
{
    if (status == noErr) {
        failedUnitCalls_.erase(call);
    } else {
        failedUnitCalls_[call] = status;
    }
}

// ---- Properties

SimAudioSystem::Value SimAudioSystem::lookup(AudioObjectID object, const AudioObjectPropertyAddress& address) const
{
    if (auto failed = failedProperties_.find({object, address.mSelector}); failed != failedProperties_.end()) {
        return {failed->second, {}, {}};
    }
    if (auto overridden = overriddenProperties_.find({object, address.mSelector});
        overridden != overriddenProperties_.end()) {
        return {noErr, overridden->second, {}};
    }
    if (address.mElement != kAudioObjectPropertyElementMain) return {kAudioHardwareUnknownPropertyError, {}, {}};
    if (object == kAudioObjectSystemObject) return systemValue(address);
    if (auto found = devices_.find(object); found != devices_.end()) return deviceValue(found->second, address);
    if (const Process* process = processById(object)) return processValue(*process, address);
    return {kAudioHardwareBadObjectError, {}, {}};
}

SimAudioSystem::Value SimAudioSystem::systemValue(const AudioObjectPropertyAddress& address) const
{
    switch (address.mSelector) {
    case kAudioHardwarePropertyDevices:
        return {noErr, bytesOf(deviceOrder_), {}};
    case kAudioHardwarePropertyDefaultInputDevice:
        return {noErr, bytesOf(defaultInput_), {}};
    case kAudioHardwarePropertyDefaultOutputDevice:
        return {noErr, bytesOf(defaultOutput_), {}};
    case kAudioHardwarePropertyProcessObjectList:
        // Process objects arrived with macOS 14.2; older systems do not know the selector.
        if (osVersion_ < OperatingSystemVersion{14, 2, 0}) break;
        return {noErr, bytesOf(processOrder_), {}};
    case kAudioObjectPropertyName:
        return {noErr, {}, std::string("The Audio System")};
    }
    return {kAudioHardwareUnknownPropertyError, {}, {}};
}

SimAudioSystem::Value SimAudioSystem::deviceValue(const Device& device, const AudioObjectPropertyAddress& address) const
{
    switch (address.mSelector) {
    case kAudioObjectPropertyName:
        return {noErr, {}, device.info.name};
    case kAudioDevicePropertyDeviceUID:
        return {noErr, {}, device.info.uid};
    case kAudioDevicePropertyTransportType:
        return {noErr, bytesOf(device.info.transportType), {}};
    case kAudioDevicePropertyNominalSampleRate:
        return {noErr, bytesOf(device.info.nominalSampleRate), {}};
    case kAudioDevicePropertyStreams: {
        if (address.mScope == kAudioObjectPropertyScopeInput) return {noErr, bytesOf(device.inputStreams), {}};
        if (address.mScope == kAudioObjectPropertyScopeOutput) return {noErr, bytesOf(device.outputStreams), {}};
        std::vector<AudioObjectID> all = device.inputStreams;
        all.insert(all.end(), device.outputStreams.begin(), device.outputStreams.end());
        return {noErr, bytesOf(all), {}};
    }
    }
    return {kAudioHardwareUnknownPropertyError, {}, {}};
}

SimAudioSystem::Value SimAudioSystem::processValue(
    const Process& process, const AudioObjectPropertyAddress& address) const
{
    switch (address.mSelector) {
    case kAudioProcessPropertyPID:
        return {noErr, bytesOf(process.pid), {}};
    case kAudioProcessPropertyBundleID:
        return {noErr, {}, process.bundleId};
    case kAudioProcessPropertyIsRunningInput:
        return {noErr, bytesOf(uint32_t(process.runningInput)), {}};
    case kAudioProcessPropertyIsRunningOutput: {
        const bool ours = process.pid == applicationProcessId;
        return {noErr, bytesOf(uint32_t(ours && runningOutputUnits() > 0)), {}};
    }
    }
    return {kAudioHardwareUnknownPropertyError, {}, {}};
}

std::optional<uint32_t> SimAudioSystem::propertyDataSize(
    AudioObjectID object, const AudioObjectPropertyAddress& address) const
{
    const Value value = lookup(object, address);
    if (value.status != noErr) return std::nullopt;
    // A CFString travels as one reference.
    return value.string ? uint32_t(sizeof(void*)) : uint32_t(value.data.size());
}

std::optional<std::vector<uint8_t>> SimAudioSystem::propertyData(
    AudioObjectID object, const AudioObjectPropertyAddress& address, uint32_t capacity) const
{
    Value value = lookup(object, address);
    if (value.status != noErr || value.string) return std::nullopt;
    if (value.data.size() > capacity) value.data.resize(capacity);
    return std::move(value.data);
}

std::optional<std::string> SimAudioSystem::stringProperty(
    AudioObjectID object, const AudioObjectPropertyAddress& address) const
{
    Value value = lookup(object, address);
    if (value.status != noErr) return std::nullopt;
    return std::move(value.string);
}

OSStatus SimAudioSystem::setPropertyData(
    AudioObjectID object, const AudioObjectPropertyAddress& address, std::span<const uint8_t> data)
{
    if (auto failed = failedProperties_.find({object, address.mSelector}); failed != failedProperties_.end()) {
        return failed->second;
    }
    if (address.mElement != kAudioObjectPropertyElementMain) return kAudioHardwareUnknownPropertyError;
    if (object == kAudioObjectSystemObject) {
        if (address.mSelector == kAudioHardwarePropertyDefaultInputDevice) {
            if (data.size() != sizeof(AudioObjectID)) return kAudioHardwareBadPropertySizeError;
            if (defaultInputSetStatus_ != noErr) return defaultInputSetStatus_;
            AudioObjectID id;
            std::memcpy(&id, data.data(), sizeof id);
            return changeDefaultInput(id);
        }
        if (address.mSelector == kAudioHardwarePropertyDefaultOutputDevice) {
            if (data.size() != sizeof(AudioObjectID)) return kAudioHardwareBadPropertySizeError;
            AudioObjectID id;
            std::memcpy(&id, data.data(), sizeof id);
            auto found = devices_.find(id);
            if (found == devices_.end()) return kAudioHardwareBadObjectError;
            if (found->second.outputStreams.empty()) return kAudioHardwareIllegalOperationError;
            defaultOutput_ = id;
            return noErr;
        }
        return systemValue(address).status == noErr ? kAudioHardwareIllegalOperationError
                                                    : kAudioHardwareUnknownPropertyError;
    }
    if (Device* device = mutableDevice(object)) {
        if (address.mSelector != kAudioDevicePropertyNominalSampleRate) {
            return deviceValue(*device, address).status == noErr ? kAudioHardwareIllegalOperationError
                                                                 : kAudioHardwareUnknownPropertyError;
        }
        if (data.size() != sizeof(double)) return kAudioHardwareBadPropertySizeError;
        double rate;
        std::memcpy(&rate, data.data(), sizeof rate);
        if (!std::isfinite(rate) || rate <= 0) return kAudioHardwareIllegalOperationError;
        device->info.nominalSampleRate = rate;
        return noErr;
    }
    if (processById(object)) return kAudioHardwareIllegalOperationError;
    return kAudioHardwareBadObjectError;
}

// ---- Output units

std::unique_ptr<AudioOutputUnit> SimAudioSystem::newOutputUnit(const AudioComponentDescription& description)
{
    const bool halOutput = description.componentType == kAudioUnitType_Output
        && description.componentSubType == kAudioUnitSubType_HALOutput
        && description.componentManufacturer == kAudioUnitManufacturer_Apple;
    if (!halOutput || !outputUnitAvailable_) return nullptr;
    auto unit = std::make_unique<SimAudioOutputUnit>(*this);
    unitCreated(unit.get());
    logUnitCall("new");
    return unit;
}

OSStatus SimAudioSystem::injectedStatus(SimAudioUnitCall call) const
{
    auto failed = failedUnitCalls_.find(call);
    return failed == failedUnitCalls_.end() ? noErr : failed->second;
}

void SimAudioSystem::logUnitCall(const std::string& description, OSStatus status)
{
    unitCalls_.push_back(status == noErr ? description : description + " -> " + statusText(status));
}

void SimAudioSystem::unitDisposed(SimAudioOutputUnit* unit)
{
    units_.erase(std::remove(units_.begin(), units_.end(), unit), units_.end());
    logUnitCall("dispose");
}

size_t SimAudioSystem::runningOutputUnits() const
{
    return size_t(std::count_if(units_.begin(), units_.end(), [](auto* unit) { return unit->isRunning(); }));
}

double SimAudioSystem::now() const
{
    return queue_ ? queue_->now() - epoch_ : pumpedUntil_;
}

void SimAudioSystem::pump(double untilTime)
{
    pumpedUntil_ = std::max(pumpedUntil_, untilTime);
    // A copy: a render callback never creates or disposes units, but stay safe if one did.
    const auto units = units_;
    for (SimAudioOutputUnit* unit : units) unit->renderUntil(untilTime);
}

void SimAudioSystem::played(
    AudioObjectID id, size_t firstFrame, std::span<const float> left, std::span<const float> right)
{
    Device* device = mutableDevice(id);
    if (!device) return;
    const size_t end = firstFrame + left.size();
    device->renderedFrames = std::max(device->renderedFrames, end);
    if (!keepsPlayedAudio_) return;
    const std::span<const float> channels[2] = {left, right};
    for (int channel = 0; channel < 2; ++channel) {
        const auto samples = channels[channel];
        // Silence is implied: storage grows only for frames that carry something.
        if (std::all_of(samples.begin(), samples.end(), [](float s) { return s == 0.0f; })) continue;
        auto& stored = device->played[channel];
        if (stored.size() < end) stored.resize(end, 0.0f);
        for (size_t i = 0; i < samples.size(); ++i) stored[firstFrame + i] += samples[i];
    }
}

std::vector<float> SimAudioSystem::playedOutput(AudioObjectID id, int channel) const
{
    auto found = devices_.find(id);
    if (found == devices_.end() || channel < 0 || channel > 1) return {};
    std::vector<float> samples = found->second.played[channel];
    samples.resize(found->second.renderedFrames, 0.0f);
    return samples;
}

std::vector<float> SimAudioSystem::loopbackInput(AudioObjectID id, int channel) const
{
    const SimAudioDevice* info = device(id);
    if (!info || !info->loopback) return {};
    return playedOutput(id, channel);
}

} // namespace tovaro
