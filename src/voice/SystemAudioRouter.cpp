/*
 * Builds AudioInputDeviceOption records from the audio system's inputs, marking monitors of
 * outputs, virtual devices and loopback bridges (names matching hints_.loopback). It then answers
 * what microphone switching needs: which bridge to switch to, which input is the default, and
 * which real device to return to. The static pickers work only on a list the caller got from
 * listInputSources or listInputDevices. Instance calls query audio_ each time, and only hints_ is
 * kept between them.
 */
#include "voice/SystemAudioRouter.h"

#include "core/Text.h"

#include <algorithm>

namespace tovaro {

namespace {

// An empty hint matches no name, so a blank entry in a hint list can never select every device.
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
    static const std::vector<std::string> hints = AudioDeviceHints::macOS().loopback;
    return hints;
}

const std::vector<std::string>& SystemAudioRouter::defaultFallbackHints()
{
    static const std::vector<std::string> hints = AudioDeviceHints::macOS().fallback;
    return hints;
}

std::vector<AudioInputDeviceOption> SystemAudioRouter::listInputDevices() const
{
    auto devices = listInputSources();
    std::erase_if(devices, [](const AudioInputDeviceOption& d) { return d.isMonitor; });
    return devices;
}

std::vector<AudioInputDeviceOption> SystemAudioRouter::listInputSources() const
{
    std::vector<AudioInputDeviceOption> devices;
    for (AudioDevice& input : audio_.inputs()) {
        AudioInputDeviceOption device;
        device.isMonitor = input.isMonitor;
        // The monitor of the virtual microphone's sink carries its name ("Monitor of Vendrel
        // Remote Mic") but is no device to switch to.
        device.isBlackHole = !input.isMonitor && isLoopbackDeviceName(input.description, hints_.loopback);
        device.isVirtual = device.isBlackHole || input.isVirtual;
        // Id and description are moved out only after isBlackHole has read description; moving
        // them earlier would test a moved-from string.
        device.uid = std::move(input.id);
        device.name = std::move(input.description);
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
        // Hint order wins: with hints {"X", "Y"} and devices [Y-mic, X-mic], the first hint
        // already finds X-mic although Y-mic comes first.
        auto found = firstWhere(devices, [&](const auto& d) { return !d.isMonitor && nameContains(d.name, hint); });
        if (found) return found;
    }
    // No hint matched: take the first device flagged as a bridge, a flag listInputSources set from
    // hints_.loopback, not from preferredHints.
    return firstWhere(devices, [](const auto& d) { return d.isBlackHole && !d.isMonitor; });
}

std::optional<AudioInputDeviceOption> SystemAudioRouter::defaultInputDevice() const
{
    const auto uid = audio_.defaultInput();
    if (!uid) return std::nullopt;
    const auto devices = listInputSources();
    // Searches listInputSources, not listInputDevices, so a default input that is a monitor is
    // still found.
    return firstWhere(devices, [&](const auto& d) { return d.uid == *uid; });
}

bool SystemAudioRouter::setDefaultInputDevice(const std::string& uid) const
{
    return audio_.setDefaultInput(uid);
}

std::optional<AudioInputDeviceOption> SystemAudioRouter::resolveFallbackDevice(
    std::span<const AudioInputDeviceOption> allDevices, std::string_view preferredName,
    const std::optional<std::string>& priorUID, std::span<const std::string> fallbackHints)
{
    std::vector<AudioInputDeviceOption> candidates;
    // Bridges are dropped before any rule applies, so a preferred name or prior UID that names a
    // bridge cannot select it.
    std::copy_if(allDevices.begin(), allDevices.end(), std::back_inserter(candidates),
        [](const auto& d) { return !d.isBlackHole; });

    // The setting is trimmed, then matches by exact UID or by name ignoring case, so " built-in
    // mic " finds "Built-in Mic".
    const std::string preferred = text::trimmed(preferredName);
    if (!preferred.empty()) {
        auto found = firstWhere(candidates,
            [&](const auto& d) { return d.uid == preferred || text::caseInsensitiveEquals(d.name, preferred); });
        if (found) return found;
    }
    if (priorUID && !priorUID->empty()) {
        if (auto found = firstWhere(candidates, [&](const auto& d) { return d.uid == *priorUID; })) return found;
    }
    // Guesses from here on: a monitor would record what plays, not the person.
    std::erase_if(candidates, [](const auto& d) { return d.isMonitor; });
    for (const std::string& hint : fallbackHints) {
        if (auto found = firstWhere(candidates, [&](const auto& d) { return nameContains(d.name, hint); })) {
            return found;
        }
    }
    // No hint matched: prefer a non-virtual device, then any remaining one; nullopt only when no
    // candidate is left.
    if (auto found = firstWhere(candidates, [](const auto& d) { return !d.isVirtual; })) return found;
    if (candidates.empty()) return std::nullopt;
    return candidates.front();
}

std::optional<bool> SystemAudioRouter::hasExternalRunningInputClient() const
{
    const auto recordings = audio_.recordings();
    // nullopt means the audio system gave no answer, kept apart from an empty list, which means
    // nobody is recording.
    if (!recordings) return std::nullopt;
    return !recordings->empty();
}

} // namespace tovaro
