// tovaro describe ACTION_JSON: the texts the settings window and the keymap guide show for an
// action.
#include "app/cli/Command.h"
#include "app/cli/UsageJson.h"
#include "model/KeymapFormatter.h"
#include "model/RemoteButtonCatalog.h"

#include <nlohmann/json.hpp>

#include <ostream>

namespace tovaro::cli {

namespace {

constexpr const char* noLongPressText = "无长按";

// The role is worded from a binding's press alone, so any button serves; the first catalog
// button already bound to this action is used, else the first catalog button with the action
// as its press.
ButtonBinding bindingPressing(const MappedAction& action)
{
    auto bindings = RemoteButtonCatalog::defaultBindings();
    for (auto& binding : bindings)
        if (binding.press == action) return binding;
    ButtonBinding binding = bindings.front();
    binding.press = action;
    binding.longPress.reset();
    return binding;
}

int run(const Arguments& arguments, Io& io)
{
    if (arguments.size() != 1) throw UsageError("usage: tovaro describe ACTION_JSON");
    nlohmann::json json = nlohmann::json::parse(arguments[0], nullptr, false);
    if (json.is_discarded()) throw UsageError("not valid JSON: " + arguments[0]);
    std::string error;
    auto action = MappedAction::fromJSON(json, &error);
    if (!action) throw UsageError("not an action: " + error);

    auto press = KeymapFormatter::friendlyPress(*action);
    ButtonBinding binding = bindingPressing(*action);
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["summary"] = action->summary();
    out["title"] = press.title;
    out["keycaps"] = press.keycaps;
    out["longPress"] = KeymapFormatter::friendlyLongPress(action, noLongPressText);
    out["voxley"] = KeymapFormatter::isVoxleyAction(*action);
    out["role"] = KeymapFormatter::shortRole(&binding);
    io.out << jsonLine(out);
    return 0;
}

CommandRegistration registration("describe", "describe ACTION_JSON texts and keycaps shown for an action", run);

} // namespace

} // namespace tovaro::cli
