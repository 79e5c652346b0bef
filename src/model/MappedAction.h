#pragma once

#include "model/ActionKind.h"
#include "model/MediaAction.h"
#include "model/ModifierName.h"
#include "model/SystemAction.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovaro {

// One action of a remote button. The modifier, media and system fields keep the raw strings
// as stored: a value that names no case survives loading and saving unchanged and counts as
// absent when the action is summarised or run. Fields the kind does not use are ignored.
struct MappedAction {
    ActionKind kind = ActionKind::none;
    // keyCombo: the macOS virtual key code.
    std::optional<std::uint16_t> keyCode = std::nullopt;
    // ModifierName raw values: held while the key is pressed (keyCombo), pressed together
    // (modifierChord).
    std::optional<std::vector<std::string>> modifiers = std::nullopt;
    // One ModifierName raw value: modifierTap, modifierHold, doubleModifier.
    std::optional<std::string> modifier = std::nullopt;
    // media: a MediaAction raw value.
    std::optional<std::string> mediaKey = std::nullopt;
    // system: a SystemAction raw value.
    std::optional<std::string> systemAction = std::nullopt;
    // text: the text to type; shell: the command line; openApp: the application's path (a
    // leading ~ allowed) or its bundle identifier.
    std::optional<std::string> payload = std::nullopt;
    // The action repeats while its button stays down.
    bool repeatable = false;

    // The shared empty action: kind none, nothing else set.
    static const MappedAction& none();

    // One line describing the action, shown in the log, the status text and the editors. A
    // desktop action names the shortcut of the desktop the application runs on.
    std::string summary(DesktopFlavour flavour = DesktopFlavour::macOS) const;

    // The cases the raw strings name; unknown strings are left out / absent.
    std::vector<ModifierName> validModifiers() const;
    std::optional<ModifierName> modifierCase() const;
    std::optional<MediaAction> mediaCase() const;
    std::optional<SystemAction> systemCase() const;

    // "kind" and "repeatable" always; every other key only when present (never null).
    nlohmann::json toJSON() const;
    // nullopt when "kind" is missing or names no kind, when "keyCode" is outside 0...65535 or
    // when any key holds a value of the wrong type; `error` then says which key.
    static std::optional<MappedAction> fromJSON(const nlohmann::json& json, std::string* error = nullptr);

    bool operator==(const MappedAction&) const = default;
};

} // namespace tovaro
