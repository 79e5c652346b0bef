#pragma once

#include "model/MappedAction.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovaro::test::actions {

// Short forms of the actions tests bind to buttons. Each sets the kind and the fields it names
// and leaves the rest as a fresh action has them. A raw string may name no case (the model keeps
// it), and std::nullopt writes a field as absent, as a stored file can have it; for the modifier
// lists, braces give a list ({} the empty one) and std::nullopt an absent one.

inline MappedAction combo(
    std::optional<std::uint16_t> keyCode, std::vector<std::string> modifiers = {}, bool repeatable = false)
{
    return MappedAction{
        .kind = ActionKind::keyCombo, .keyCode = keyCode, .modifiers = std::move(modifiers), .repeatable = repeatable};
}
inline MappedAction combo(std::optional<std::uint16_t> keyCode, std::nullopt_t /*no modifier list*/)
{
    return MappedAction{.kind = ActionKind::keyCombo, .keyCode = keyCode, .modifiers = std::nullopt};
}

// modifierTap, modifierHold, doubleModifier (or any kind, to see the field ignored).
inline MappedAction withModifier(ActionKind kind, std::optional<std::string> modifier)
{
    return MappedAction{.kind = kind, .modifier = std::move(modifier)};
}

inline MappedAction chord(std::vector<std::string> modifiers)
{
    return MappedAction{.kind = ActionKind::modifierChord, .modifiers = std::move(modifiers)};
}
inline MappedAction chord(std::nullopt_t /*no modifier list*/)
{
    return MappedAction{.kind = ActionKind::modifierChord, .modifiers = std::nullopt};
}

inline MappedAction media(std::optional<std::string> key, bool repeatable = false)
{
    return MappedAction{.kind = ActionKind::media, .mediaKey = std::move(key), .repeatable = repeatable};
}

inline MappedAction systemAction(std::optional<std::string> name)
{
    return MappedAction{.kind = ActionKind::system, .systemAction = std::move(name)};
}

// text, shell, openApp.
inline MappedAction withPayload(ActionKind kind, std::optional<std::string> payload)
{
    return MappedAction{.kind = kind, .payload = std::move(payload)};
}

} // namespace tovaro::test::actions
