/*
 * Builds and checks the one-line JSON messages passed between a second start and the running
 * instance. Both decoders go through versionedObject, which applies the size limit, the
 * single-line rule, the parse and the version check. Each decoder then only looks at its own
 * field.
 */
#include "platform/InstanceMessage.h"

#include <nlohmann/json.hpp>

namespace tovaro::instanceMessage {

namespace {

// The object of one line, when the line is a JSON object of this version within the size limit.
std::optional<nlohmann::json> versionedObject(std::string_view line)
{
    // The limit is checked before the trailing newline is dropped, so maxSize counts that newline.
    if (line.size() > maxSize) return std::nullopt;
    if (line.ends_with('\n')) line.remove_suffix(1);
    // One line: a newline inside would mean two messages glued together.
    if (line.find('\n') != std::string_view::npos) return std::nullopt;
    // Parsing without exceptions turns malformed text into a discarded value, which is not an
    // object, so it is refused by the next check instead of throwing.
    nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
    if (!object.is_object()) return std::nullopt;
    const auto found = object.find("version");
    // A version written as 1.0 or "1" fails is_number_integer and is refused just like a wrong
    // number.
    if (found == object.end() || !found->is_number_integer() || found->get<std::int64_t>() != version)
        return std::nullopt;
    return object;
}

} // namespace

std::string encodeArguments(const std::vector<std::string>& arguments)
{
    const nlohmann::json object{{"version", version}, {"arguments", arguments}};
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::optional<std::vector<std::string>> decodeArguments(std::string_view line)
{
    const auto object = versionedObject(line);
    if (!object) return std::nullopt;
    const auto found = object->find("arguments");
    if (found == object->end() || !found->is_array()) return std::nullopt;
    std::vector<std::string> arguments;
    arguments.reserve(found->size());
    for (const auto& argument : *found) {
        // A single non-string element refuses the whole message, not just that argument.
        if (!argument.is_string()) return std::nullopt;
        arguments.push_back(argument.get<std::string>());
    }
    return arguments;
}

std::string encodeAcceptance()
{
    return nlohmann::json{{"version", version}, {"accepted", true}}.dump() + "\n";
}

bool isAcceptance(std::string_view line)
{
    const auto object = versionedObject(line);
    if (!object) return false;
    const auto found = object->find("accepted");
    return found != object->end() && found->is_boolean() && found->get<bool>();
}

} // namespace tovaro::instanceMessage
