/*
 * Lists the configuration's bindings as one JSON object per line, in their stored order. The
 * configuration file is checked the same way as in the config command. A binding with no long
 * press shows a dash.
 */
#include "app/cli/Command.h"
#include "app/cli/ConfigFileOption.h"

#include "model/ConfigStore.h"

#include <nlohmann/json.hpp>

#include <ostream>

namespace tovaro::cli {

namespace {

constexpr const char* noLongPress = "—";

int runKeymap(const Arguments& arguments, Io& io)
{
    auto file = parseConfigFileOption(arguments);
    ConfigStore store(file);
    checkConfigFile(store.fileURL(), file ? ConfigFolder::mustExist : ConfigFolder::made);
    AppConfig config = store.load();
    for (const ButtonBinding& binding : config.bindings) {
        // Keys in reading order rather than sorted.
        nlohmann::ordered_json row;
        row["label"] = binding.label;
        row["code"] = binding.code;
        row["press"] = binding.press.summary();
        row["longPress"] = binding.longPress ? binding.longPress->summary() : noLongPress;
        // An indent of -1 keeps each object on one line. The replace handler substitutes invalid
        // UTF-8 instead of throwing, so one odd label cannot stop the listing.
        io.out << row.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    }
    return 0;
}

CommandRegistration registration(
    "keymap", "keymap [--config FILE]  the bindings, one per line: {label, code, press, longPress}", runKeymap);

} // namespace

} // namespace tovaro::cli
