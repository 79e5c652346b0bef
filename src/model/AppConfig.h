#pragma once

#include "model/ButtonBinding.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovaro {

// The whole persisted state of the application. The JSON key of each field is its name.
struct AppConfig {
    std::int64_t version = 1; // format version; not interpreted on load
    bool enabled = true; // master switch: when off, presses are only logged
    bool mouseModeEnabled = false; // air-mouse mode
    std::int64_t longPressMs = 550; // long-press threshold in milliseconds
    bool micBridgeEnabled = true; // bridge the remote's microphone to the virtual microphone
    bool micAutoHandsFree = true; // hands-free microphone mode
    bool micHighNibbleFirst = true; // nibble order of the ADPCM decoder
    float micGain = 1.8f; // gain of the bridged voice audio
    bool autoSwitchDefaultInput = true; // switch the system default input while the mic is open
    std::string fallbackInputDeviceName{}; // input device to fall back to; empty for none
    std::vector<ButtonBinding> bindings{}; // one entry per button

    // Every default, including the 15 default bindings of the catalog.
    static AppConfig defaultConfig();

    // Every key is always written.
    nlohmann::json toJSON() const;
    // Every key but "bindings" may be missing (or null) and then takes its default; unknown
    // keys are ignored; a value of the wrong type or a binding that does not decode fails, and
    // `error` names the path ("bindings[2].press.kind: ...").
    static std::optional<AppConfig> fromJSON(const nlohmann::json& json, std::string* error = nullptr);

    // The file form: pretty printed with two-space indentation, keys sorted at every level,
    // slashes not escaped, a final line break. Bytes that are not UTF-8 become U+FFFD.
    std::string encode() const;
    // The same object on one line, without a line break.
    std::string encodeLine() const;
    // Parses and decodes; nullopt for malformed JSON or anything fromJSON refuses.
    static std::optional<AppConfig> decode(std::string_view text, std::string* error = nullptr);

    // Reads every setting but the bindings from the object `json` into `config`: a missing key
    // leaves its setting as it is, a value of the wrong type is reported to `problem` ("micGain:
    // expected a number, found string") and leaves it too. Returns whether every value was read.
    static bool readSettings(
        const nlohmann::json& json, AppConfig& config, const std::function<void(std::string)>& problem);
    // Whether `key` is one of the file's top-level keys.
    static bool isKey(std::string_view key);

    bool operator==(const AppConfig&) const = default;
};

} // namespace tovaro
