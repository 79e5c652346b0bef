#include "platform/sim/SimHidBus.h"

#include <algorithm>
#include <cstring>

namespace tovaro {

namespace {

bool sameValue(const PropertyValue& a, const PropertyValue& b)
{
    auto na = property::number(a), nb = property::number(b);
    if (na && nb) return *na == *nb;
    return a == b;
}

bool matches(const PropertyDictionary& matching, const SimHidDevice& device)
{
    for (auto& [key, wanted] : matching) {
        auto value = device.property(key);
        if (!value || !sameValue(*value, wanted)) return false;
    }
    return true;
}

} // namespace

// --- device

std::optional<PropertyValue> SimHidDevice::property(const std::string& key) const
{
    auto it = properties_.find(key);
    if (it == properties_.end()) return std::nullopt;
    return it->second;
}

IOReturn SimHidDevice::open(uint32_t)
{
    ++openCalls_;
    if (!attached_) return kIOReturnNoDevice;
    if (openResult_ != kIOReturnSuccess) return openResult_;
    open_ = true;
    return kIOReturnSuccess;
}

IOReturn SimHidDevice::close(uint32_t)
{
    ++closeCalls_;
    if (!open_) return kIOReturnNotOpen;
    open_ = false;
    return kIOReturnSuccess;
}

void SimHidDevice::registerInputReportCallback(uint8_t* buffer, size_t length, InputReportCallback callback)
{
    if (callback) {
        buffer_ = buffer;
        bufferLength_ = length;
    } else {
        buffer_ = nullptr;
        bufferLength_ = 0;
    }
    callback_ = std::move(callback);
}

// --- manager

struct SimHidBus::ManagerState {
    PropertyDictionary matching;
    HidManager::DeviceCallback matchingCallback;
    HidManager::DeviceCallback removalCallback;
    bool scheduled = false;
    bool open = false;
    // Devices this manager has reported as matched, so removals go only where arrivals went.
    std::vector<std::weak_ptr<SimHidDevice>> matched;

    bool delivering() const { return scheduled && open; }
};

class SimHidManager final : public HidManager {
public:
    SimHidManager(SimHidBus& bus, std::shared_ptr<SimHidBus::ManagerState> state)
        : bus_(bus)
        , state_(std::move(state))
    {
    }

    void setDeviceMatching(const PropertyDictionary& matching) override { state_->matching = matching; }
    void registerDeviceMatchingCallback(DeviceCallback callback) override
    {
        state_->matchingCallback = std::move(callback);
    }
    void registerDeviceRemovalCallback(DeviceCallback callback) override
    {
        state_->removalCallback = std::move(callback);
    }
    void scheduleWithMainQueue() override { state_->scheduled = true; }
    void unscheduleFromMainQueue() override { state_->scheduled = false; }

    IOReturn open(uint32_t) override
    {
        if (bus_.managerOpenResult_ != kIOReturnSuccess) return bus_.managerOpenResult_;
        if (state_->open) return kIOReturnSuccess;
        state_->open = true;
        // Devices that are already present are announced like new arrivals.
        for (auto& device : bus_.devices_)
            if (matches(state_->matching, *device)) bus_.postDelivery(state_, device, true);
        return kIOReturnSuccess;
    }

    IOReturn close(uint32_t) override
    {
        if (!state_->open) return kIOReturnNotOpen;
        state_->open = false;
        return kIOReturnSuccess;
    }

    std::vector<std::shared_ptr<HidDevice>> copyDevices() override
    {
        std::vector<std::shared_ptr<HidDevice>> out;
        if (!state_->open) return out;
        for (auto& device : bus_.devices_)
            if (matches(state_->matching, *device)) out.push_back(device);
        return out;
    }

private:
    SimHidBus& bus_;
    std::shared_ptr<SimHidBus::ManagerState> state_;
};

// --- bus

SimHidBus::SimHidBus(MainQueue& main)
    : main_(main)
{
}
SimHidBus::~SimHidBus() = default;

std::unique_ptr<HidManager> SimHidBus::createManager()
{
    auto state = std::make_shared<ManagerState>();
    std::erase_if(managers_, [](auto& weak) { return weak.expired(); });
    managers_.push_back(state);
    return std::make_unique<SimHidManager>(*this, std::move(state));
}

size_t SimHidBus::openManagerCount() const
{
    size_t count = 0;
    for (auto& weak : managers_)
        if (auto state = weak.lock(); state && state->open) ++count;
    return count;
}

std::shared_ptr<SimHidDevice> SimHidBus::attach(PropertyDictionary properties)
{
    auto device = std::make_shared<SimHidDevice>(std::move(properties));
    devices_.push_back(device);
    deliverToManagers(device, true);
    return device;
}

void SimHidBus::remove(const std::shared_ptr<SimHidDevice>& device)
{
    auto it = std::find(devices_.begin(), devices_.end(), device);
    if (it == devices_.end()) return;
    devices_.erase(it);
    device->attached_ = false;
    device->open_ = false;
    deliverToManagers(device, false);
}

void SimHidBus::deliverToManagers(const std::shared_ptr<SimHidDevice>& device, bool arrival)
{
    for (auto& weak : managers_) {
        auto state = weak.lock();
        if (!state || !state->open) continue;
        if (arrival && !matches(state->matching, *device)) continue;
        postDelivery(state, device, arrival);
    }
}

void SimHidBus::postDelivery(
    const std::shared_ptr<ManagerState>& target, const std::shared_ptr<SimHidDevice>& device, bool arrival)
{
    main_.post([weak = std::weak_ptr<ManagerState>(target), device, arrival] {
        auto state = weak.lock();
        if (!state || !state->delivering()) return;
        auto& matched = state->matched;
        auto known = std::find_if(matched.begin(), matched.end(), [&](auto& m) { return m.lock() == device; });
        if (arrival) {
            if (!device->isAttached() || known != matched.end()) return; // gone already, or told already
            matched.push_back(device);
            if (auto callback = state->matchingCallback) callback(kIOReturnSuccess, device);
        } else {
            if (known == matched.end()) return; // never announced here
            matched.erase(known);
            if (auto callback = state->removalCallback) callback(kIOReturnSuccess, device);
        }
    });
}

void SimHidBus::sendInputReport(
    const std::shared_ptr<SimHidDevice>& device, uint32_t reportID, std::vector<uint8_t> report, IOReturn result)
{
    main_.post([device, reportID, report = std::move(report), result] {
        if (!device->attached_ || !device->open_ || !device->callback_ || !device->buffer_) return;
        size_t copied = std::min(report.size(), device->bufferLength_);
        if (copied > 0) std::memcpy(device->buffer_, report.data(), copied);
        auto callback = device->callback_; // the callback may unregister itself
        callback(result, HidReportType::input, reportID, device->buffer_, report.size());
    });
}

} // namespace tovaro
