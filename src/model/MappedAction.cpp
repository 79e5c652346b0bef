/*
 * Implements MappedAction's readable summaries and its JSON round trip. The action keeps its
 * modifier, media and system fields as raw strings. The Case helpers and validModifiers parse
 * those strings on demand and drop whatever names no case. summary builds one line per action kind
 * from the parsed values, the key-name table and abbreviated payloads. toJSON writes only the
 * fields that are present, and fromJSON reads them back, stopping with a message at the first bad
 * field.
 */
#include "model/MappedAction.h"

#include "core/Text.h"
#include "model/JsonFields.h"
#include "model/KeyCodeNames.h"

#include <nlohmann/json.hpp>

namespace tovaro {

namespace {

// Summary texts.
constexpr const char* noneText = "无动作";
constexpr const char* unknownKeyText = "?";
constexpr const char* tapPrefix = "单击 ";
constexpr const char* holdPrefix = "按住 ";
constexpr const char* doublePrefix = "双击 ";
constexpr const char* tapFallbackText = "单击 fn";
constexpr const char* holdFallbackText = "按住 fn";
constexpr const char* doubleFallbackText = "双击 ⌥ Option";
constexpr const char* chordSeparator = " + ";
constexpr const char* emptyChordText = "修饰键组合";
constexpr const char* unknownMediaText = "媒体键";
constexpr const char* unknownSystemText = "系统动作";
constexpr const char* mouseModeText = "切换飞鼠模式";
constexpr const char* textPrefix = "文本";
constexpr const char* emptyTextText = "输入文本（空）";
constexpr const char* shellPrefix = "命令";
constexpr const char* emptyShellText = "Shell（空）";
constexpr const char* openAppPrefix = "打开: ";
constexpr const char* noAppText = "打开应用（未选）";
constexpr const char* ellipsis = "…";
// Both limits are compared with text::characterCount of the trimmed payload.
constexpr size_t textLimit = 16;
constexpr size_t shellLimit = 18;

// "<prefix><label>", or the fixed text when the modifier is absent or names no case.
std::string modifierText(const char* prefix, const std::optional<ModifierName>& modifier, const char* fallback)
{
    // An absent or unparseable modifier gives the whole fallback text, which names fn for tap and
    // hold and ⌥ Option for a double press, whatever the action's string says.
    return modifier ? prefix + std::string(label(*modifier)) : fallback;
}

// Like a path's last component: trailing slashes do not count, a path of slashes only is "/".
std::string lastPathComponent(const std::string& path)
{
    // Example: "/a/b.app/" puts end at the final 'p', the search backwards finds the slash before
    // 'b', and the result is "b.app". "b.app" with no slash gives the whole string, and "//" gives
    // "/".
    size_t end = path.find_last_not_of('/');
    if (end == std::string::npos) return path.empty() ? std::string() : std::string("/");
    size_t start = path.find_last_of('/', end);
    start = start == std::string::npos ? 0 : start + 1;
    return path.substr(start, end + 1 - start);
}

} // namespace

const MappedAction& MappedAction::none()
{
    // One shared default-constructed action, built on first use and returned by reference.
    static const MappedAction empty{};
    return empty;
}

std::vector<ModifierName> MappedAction::validModifiers() const
{
    std::vector<ModifierName> out;
    // Strings that parse to no ModifierName are dropped. Order is kept, and so are repeats.
    if (!modifiers) return out;
    for (const std::string& raw : *modifiers)
        if (auto m = fromRawValue<ModifierName>(raw)) out.push_back(*m);
    return out;
}

std::optional<ModifierName> MappedAction::modifierCase() const
{
    return modifier ? fromRawValue<ModifierName>(*modifier) : std::nullopt;
}

std::optional<MediaAction> MappedAction::mediaCase() const
{
    return mediaKey ? fromRawValue<MediaAction>(*mediaKey) : std::nullopt;
}

std::optional<SystemAction> MappedAction::systemCase() const
{
    return systemAction ? fromRawValue<SystemAction>(*systemAction) : std::nullopt;
}

namespace {

std::string abbreviatedPayload(
    const std::optional<std::string>& payload, const char* prefix, const char* empty, size_t limit)
{
    // The payload is whitespace-trimmed first, so a payload of only spaces counts as empty.
    // Example with limit 16: a 20-character payload becomes the prefix, ": ", its first 16
    // characters and the ellipsis. A payload of exactly 16 characters is kept whole.
    std::string trimmed = text::trimmed(payload.value_or(""));
    if (trimmed.empty()) return empty;
    std::string out = std::string(prefix) + ": ";
    if (text::characterCount(trimmed) > limit) {
        out += text::characterPrefix(trimmed, limit);
        out += ellipsis;
    } else {
        out += trimmed;
    }
    return out;
}

} // namespace

std::string MappedAction::summary(DesktopFlavour flavour) const
{
    switch (kind) {
    case ActionKind::none:
        return noneText;
    case ActionKind::keyCombo: {
        std::string out;
        // The valid modifier symbols run together with no separator, then the key name follows.
        // With no key code the unknown-key mark follows instead.
        for (ModifierName m : validModifiers()) out += symbol(m);
        out += keyCode ? KeyCodeNames::name(*keyCode) : unknownKeyText;
        return out;
    }
    case ActionKind::modifierTap:
        return modifierText(tapPrefix, modifierCase(), tapFallbackText);
    case ActionKind::modifierHold:
        return modifierText(holdPrefix, modifierCase(), holdFallbackText);
    case ActionKind::modifierChord: {
        std::string out;
        for (ModifierName m : validModifiers()) {
            // The separator goes only between symbols. If no modifier parses, the fixed chord text
            // is returned.
            if (!out.empty()) out += chordSeparator;
            out += symbol(m);
        }
        return out.empty() ? emptyChordText : out;
    }
    case ActionKind::doubleModifier:
        return modifierText(doublePrefix, modifierCase(), doubleFallbackText);
    case ActionKind::media: {
        auto media = mediaCase();
        return media ? std::string(label(*media)) : unknownMediaText;
    }
    case ActionKind::system: {
        auto action = systemCase();
        // The system label depends on the desktop flavour, so the same action can read differently
        // on Linux and macOS.
        return action ? std::string(label(*action, flavour)) : unknownSystemText;
    }
    case ActionKind::toggleMouseMode:
        return mouseModeText;
    case ActionKind::text:
        return abbreviatedPayload(payload, textPrefix, emptyTextText, textLimit);
    case ActionKind::shell:
        return abbreviatedPayload(payload, shellPrefix, emptyShellText, shellLimit);
    case ActionKind::openApp: {
        std::string trimmed = text::trimmed(payload.value_or(""));
        if (trimmed.empty()) return noAppText;
        std::string name = lastPathComponent(trimmed);
        constexpr std::string_view appSuffix = ".app";
        // The suffix is stripped once and matched case-sensitively. Example: "/a/b.app" gives the
        // open prefix then "b", while a name ending in ".APP" keeps its suffix.
        if (name.ends_with(appSuffix)) name.erase(name.size() - appSuffix.size());
        return openAppPrefix + name;
    }
    }
    // Reached only for a kind value outside the enum's cases.
    return noneText;
}

nlohmann::json MappedAction::toJSON() const
{
    nlohmann::json out = nlohmann::json::object();
    out["kind"] = std::string(rawValue(kind));
    out["repeatable"] = repeatable;
    // Absent optionals are omitted, so fromJSON reads them back as absent.
    if (keyCode) out["keyCode"] = *keyCode;
    if (modifiers) out["modifiers"] = *modifiers; // an empty list stays present: []
    if (modifier) out["modifier"] = *modifier;
    if (mediaKey) out["mediaKey"] = *mediaKey;
    if (systemAction) out["systemAction"] = *systemAction;
    if (payload) out["payload"] = *payload;
    return out;
}

std::optional<MappedAction> MappedAction::fromJSON(const nlohmann::json& json, std::string* error)
{
    using namespace json_fields;
    if (!json.is_object()) {
        fail(error, std::string("expected an action object, found ") + json.type_name());
        return std::nullopt;
    }

    std::optional<std::string> kindRaw;
    // A successful read can still leave kindRaw empty, and that case is reported as a missing
    // kind.
    if (!readString(json, "kind", kindRaw, error)) return std::nullopt;
    if (!kindRaw) {
        fail(error, "kind: missing");
        return std::nullopt;
    }
    auto kind = fromRawValue<ActionKind>(*kindRaw);
    if (!kind) {
        fail(error, "kind: \"" + *kindRaw + "\" names no action kind");
        return std::nullopt;
    }

    MappedAction action;
    action.kind = *kind;
    std::optional<bool> repeatable;
    // Fields are read in this order, and the first failing read stops the parse, so error
    // describes only that field and the partly filled action is discarded. The fields are not
    // checked against the kind, so any kind may carry any of them.
    if (!readUInt16(json, "keyCode", action.keyCode, error)
        || !readStringList(json, "modifiers", action.modifiers, error)
        || !readString(json, "modifier", action.modifier, error)
        || !readString(json, "mediaKey", action.mediaKey, error)
        || !readString(json, "systemAction", action.systemAction, error)
        || !readString(json, "payload", action.payload, error) || !readBool(json, "repeatable", repeatable, error))
        return std::nullopt;
    // An absent repeatable becomes false. toJSON always writes this field, so a round trip keeps
    // its value.
    action.repeatable = repeatable.value_or(false);
    return action;
}

} // namespace tovaro
