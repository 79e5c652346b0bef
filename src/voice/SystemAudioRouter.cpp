#include "voice/SystemAudioRouter.h"

#include "core/Text.h"
#include "voice/AudioProperties.h"

#include <algorithm>
#include <cstring>

namespace tovaro {

using namespace coreaudio;

namespace {

bool nameContains(std::string_view name, std::string_view hint)
{
    return !hint.empty() && text::caseInsensitiveContains(name, hint);
}

template <typename Predicate>
std::optional<AudioInputDeviceOption> firstWhere(std::span<const AudioInputDeviceOption> devices, Predicate matches)
{
    auto found = std::find_if(devices.begin(), devices.end(), matches);
    if (found == devices.end()) return std::nullopt;
    return *found;
}

} // namespace

const std::vector<std::string>& SystemAudioRouter::defaultLoopbackHints()
{
    static const std::vector<std::string> hints{"Vendrel", "BlackHole"};
    return hints;
}

std::vector<AudioInputDeviceOption> SystemAudioRouter::listInputDevices() const
{
    std::vector<AudioInputDeviceOption> devices;
    const auto ids
        = AudioProperties::ids(hardware_, kAudioHardwarePropertyDevices).value_or(std::vector<AudioObjectID>{});
    for (AudioObjectID id : ids) {
        const auto streamsSize = AudioProperties::dataSize(
            hardware_, id, AudioProperties::address(kAudioDevicePropertyStreams, kAudioObjectPropertyScopeInput));
        if (!streamsSize || *streamsSize < sizeof(AudioObjectID)) continue;
        auto name = AudioProperties::stringValue(hardware_, id, AudioProperties::address(kAudioObjectPropertyName));
        if (!name) continue;
        auto uid = AudioProperties::stringValue(hardware_, id, AudioProperties::address(kAudioDevicePropertyDeviceUID));
        if (!uid) continue;
        const uint32_t transport
            = AudioProperties::uint32Value(hardware_, id, AudioProperties::address(kAudioDevicePropertyTransportType))
                  .value_or(kAudioDeviceTransportTypeUnknown);

        AudioInputDeviceOption device;
        device.id = id;
        device.isBlackHole = isLoopbackDeviceName(*name);
        device.isVirtual = device.isBlackHole || transport == kAudioDeviceTransportTypeVirtual
            || transport == kAudioDeviceTransportTypeAggregate;
        device.uid = std::move(*uid);
        device.name = std::move(*name);
        devices.push_back(std::move(device));
    }
    return devices;
}

bool SystemAudioRouter::isLoopbackDeviceName(std::string_view name, std::span<const std::string> hints)
{
    return std::any_of(hints.begin(), hints.end(), [&](const std::string& hint) { return nameContains(name, hint); });
}

std::optional<AudioInputDeviceOption> SystemAudioRouter::preferredLoopbackInputDevice(
    std::span<const AudioInputDeviceOption> devices, std::span<const std::string> preferredHints)
{
    for (const std::string& hint : preferredHints) {
        if (hint.empty()) continue;
        if (auto found = firstWhere(devices, [&](const auto& d) { return nameContains(d.name, hint); })) return found;
    }
    return firstWhere(devices, [](const auto& d) { return d.isBlackHole; });
}

std::optional<AudioInputDeviceOption> SystemAudioRouter::defaultInputDevice() const
{
    const auto id = AudioProperties::uint32Value(
        hardware_, kAudioObjectSystemObject, AudioProperties::address(kAudioHardwarePropertyDefaultInputDevice));
    if (!id) return std::nullopt;
    const auto devices = listInputDevices();
    return firstWhere(devices, [&](const auto& d) { return d.id == *id; });
}

bool SystemAudioRouter::setDefaultInputDevice(AudioObjectID id) const
{
    uint8_t data[sizeof(AudioObjectID)];
    std::memcpy(data, &id, sizeof id);
    return hardware_.setPropertyData(
               kAudioObjectSystemObject, AudioProperties::address(kAudioHardwarePropertyDefaultInputDevice), data)
        == noErr;
}

std::optional<AudioInputDeviceOption> SystemAudioRouter::resolveFallbackDevice(
    std::span<const AudioInputDeviceOption> allDevices, std::string_view preferredName,
    const std::optional<std::string>& priorUID)
{
    std::vector<AudioInputDeviceOption> candidates;
    std::copy_if(allDevices.begin(), allDevices.end(), std::back_inserter(candidates),
        [](const auto& d) { return !d.isBlackHole; });

    const std::string preferred = text::trimmed(preferredName);
    if (!preferred.empty()) {
        auto found = firstWhere(candidates,
            [&](const auto& d) { return d.uid == preferred || text::caseInsensitiveEquals(d.name, preferred); });
        if (found) return found;
    }
    if (priorUID && !priorUID->empty()) {
        if (auto found = firstWhere(candidates, [&](const auto& d) { return d.uid == *priorUID; })) return found;
    }
    for (std::string_view hint : {"Wireless Mic Rx", "Studio Display"}) {
        if (auto found = firstWhere(candidates, [&](const auto& d) { return nameContains(d.name, hint); })) {
            return found;
        }
    }
    if (auto found = firstWhere(candidates, [](const auto& d) { return !d.isVirtual; })) return found;
    if (candidates.empty()) return std::nullopt;
    return candidates.front();
}

std::optional<bool> SystemAudioRouter::hasExternalRunningInputClient() const
{
    return hasExternalRunningInputClient(hardware_.currentProcessId());
}

std::optional<bool> SystemAudioRouter::hasExternalRunningInputClient(int32_t excludingPID) const
{
    if (!hardware_.hasProcessObjects()) return std::nullopt;
    const auto processes = AudioProperties::ids(hardware_, kAudioHardwarePropertyProcessObjectList);
    if (!processes) return std::nullopt;
    for (AudioObjectID process : *processes) {
        const auto pid
            = AudioProperties::int32Value(hardware_, process, AudioProperties::address(kAudioProcessPropertyPID));
        if (!pid || *pid == excludingPID) continue;
        const auto running = AudioProperties::uint32Value(
            hardware_, process, AudioProperties::address(kAudioProcessPropertyIsRunningInput));
        if (running && *running != 0) return true;
    }
    return false;
}

} // namespace tovaro
