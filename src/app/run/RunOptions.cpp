/*
 * Turns the arguments of a run into service settings and the application's launch switches,
 * checking each one against three fixed name tables. Flag switches stand alone, while value
 * switches and service options take the next argument. Launch switches are copied through in their
 * order, with their values, and each service option also sets its own field. Parsing throws on an
 * unknown name, a repeated name or a missing or empty value.
 */
#include "app/run/RunOptions.h"

#include "app/AppTexts.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>

namespace tovaro::run {

namespace {

namespace switches = appTexts::switches;

// The application's launch switches: those that take the next argument, and those that stand alone.
constexpr std::array<std::string_view, 4> valueSwitches{
    switches::appearance, switches::openDropdown, switches::section, switches::page};
constexpr std::array<std::string_view, 4> flagSwitches{
    switches::noActivate, switches::openKeymap, switches::openSettings, switches::openPopover};
constexpr std::array<std::string_view, 5> serviceOptions{"--remote", "--events", "--audio", "--transcript", "--config"};

// A linear search that compares the std::string with each string_view; the tables hold four or
// five names.
template <size_t N> bool contains(const std::array<std::string_view, N>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

bool RunOptions::isRunOption(const std::string& argument)
{
    return contains(serviceOptions, argument) || contains(valueSwitches, argument) || contains(flagSwitches, argument);
}

RunOptions RunOptions::parse(const std::vector<std::string>& arguments)
{
    RunOptions options;
    std::vector<std::string> seen;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (!isRunOption(argument)) throw std::invalid_argument("unknown option '" + argument + "'");
        // Repeats are caught by exact text, so "--audio pulse --audio sim" throws even though the
        // two values differ.
        if (std::find(seen.begin(), seen.end(), argument) != seen.end())
            throw std::invalid_argument(argument + " given twice");
        seen.push_back(argument);
        if (contains(flagSwitches, argument)) {
            options.launchSwitches.push_back(argument);
            continue;
        }
        // An empty next argument counts as missing, so {"--audio", ""} throws "--audio needs a
        // value".
        if (i + 1 >= arguments.size() || arguments[i + 1].empty())
            throw std::invalid_argument(argument + " needs a value");
        // The pre-increment uses up the value, so the loop does not read it again as an option.
        const std::string& value = arguments[++i];
        if (contains(valueSwitches, argument)) {
            options.launchSwitches.push_back(argument);
            options.launchSwitches.push_back(value);
            continue;
        }
        options.serviceSwitches.push_back(argument);
        if (argument == "--remote") {
            options.remote = value;
        } else if (argument == "--events") {
            options.events = value;
        } else if (argument == "--audio") {
            options.audio = value;
        } else if (argument == "--transcript") {
            options.transcript = value;
        } else {
            options.configFile = value;
        }
    }
    return options;
}

bool RunOptions::playsScenario() const
{
    // A prefix test, so "scenario:x.txt" counts but a bare "scenario" does not.
    return remote == "demo" || remote.starts_with("scenario:");
}

} // namespace tovaro::run
