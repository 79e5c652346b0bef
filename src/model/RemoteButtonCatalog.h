#pragma once

#include "model/ActionPreset.h"
#include "model/BatchProfile.h"
#include "model/ButtonBinding.h"
#include "model/MappedAction.h"
#include "model/ModifierName.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovaro {

// The fixed facts about the remote: how its buttons are named (button codes: "0x" and the HID
// usage in four upper-case hex digits, or "voice"), what they do out of the box, its identity
// on the bus, the key indexes of input report 1, the ready-made actions and whole-remote
// profiles. Every table is built once, on first use, and never changes; all of it is safe to
// read from any thread.
struct RemoteButtonCatalog {
    // Vendor and product id of the remote, by which the HID devices are watched.
    static constexpr std::uint16_t chromecastVID = 0x18D1;
    static constexpr std::uint16_t chromecastPID = 0x9450;
    // The code of the voice (Assistant) button, which arrives through the voice service.
    static constexpr std::string_view voiceCode = "voice";

    // The air-mouse toggle: kind toggleMouseMode, nothing else set.
    static const MappedAction& mouse();
    // Key index of input report 1 -> HID usage; index 0 (all keys released) has no entry.
    static const std::map<std::uint8_t, std::uint16_t>& report1IndexToUsage();
    // A fresh copy of the 15 buttons with their default actions, in catalog order.
    static std::vector<ButtonBinding> defaultBindings();
    static const std::vector<ActionPreset>& presets();
    static const std::vector<BatchProfile>& batchProfiles();
    // The profile with this id, or nullptr.
    static const BatchProfile* batchProfile(std::string_view id);

    // The button code of a HID usage. 0x0089 is the input button and 0x0030 the power button
    // as some firmware reports them.
    static std::string normalizeUsageCode(std::uint16_t usage);

    // The remote's battery level in the output of `pmset -g accps`: the first figure of 0 to 100
    // directly before a "%" in a line naming "Chromecast" or the device (case-insensitive).
    static std::optional<int> parsePmsetBatteryPercent(std::string_view text, std::string_view deviceName);

private:
    using PressPair = std::pair<MappedAction, std::optional<MappedAction>>;

    static MappedAction key(std::uint16_t keyCode, std::vector<ModifierName> modifiers = {}, bool repeats = false);
    // The default rows in order; a row whose code is in `map` takes the map's press and long
    // press (an absent long press removes the default one).
    static std::vector<ButtonBinding> overriding(const std::map<std::string, PressPair>& map);
};

} // namespace tovaro
