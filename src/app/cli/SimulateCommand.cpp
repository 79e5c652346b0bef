/*
 * Implements the `simulate` command, which runs a scenario on the simulated machine and prints its
 * transcript. parseOptions turns the arguments into one scenario source and optional paths.
 * scenarioText fetches the scenario text from the built-in demo, standard input or a file.
 * runSimulate parses the scenario, checks the config file and home folder, then runs a
 * SimulatedWorld whose Transcript writes to standard output. Argument, reading and parsing
 * failures are raised as UsageError before the transcript is created.
 */
#include "app/cli/Command.h"
#include "app/cli/ConfigFileOption.h"
#include "app/cli/DesktopOption.h"

#include "app/sim/DemoScenario.h"
#include "app/sim/Scenario.h"
#include "app/sim/SimulatedWorld.h"
#include "app/sim/Transcript.h"
#include "core/Files.h"

#include <istream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>

namespace tovaro::cli {

namespace {

struct SimulateOptions {
    std::string scenario; // a file, "-" for standard input, or "demo"
    std::optional<std::filesystem::path> configFile;
    std::optional<std::filesystem::path> home;
    // Where to write what the virtual microphone's input carried.
    std::optional<std::filesystem::path> wav;
    // Whose desktop the simulated machine is; absent: the machine's own default, the Linux
    // desktop `tovaro run` runs on. A Mac's transcripts are the older goldens'.
    std::optional<DesktopFlavour> desktop;
};

// Options may come in any order around one positional scenario, and each of --config, --home,
// --wav and --desktop may appear at most once. A lone "-" fails the dash test, which needs at
// least two characters, so it becomes the scenario and means standard input.
SimulateOptions parseOptions(const Arguments& arguments)
{
    SimulateOptions options;
    bool haveScenario = false;
    OptionReader reader(arguments);
    while (!reader.done()) {
        const std::string& argument = reader.next();
        if (argument == "--config" || argument == "--home" || argument == "--wav") {
            // Picks the optional field the flag fills, so the three path flags share the duplicate
            // and empty-value checks; e.g. `--home a --home b` throws "--home given twice".
            auto& target = argument == "--config" ? options.configFile
                : argument == "--home"            ? options.home
                                                  : options.wav;
            if (target) throw UsageError(argument + " given twice");
            std::string value = reader.value(argument);
            // Only presence is checked here; the paths themselves are tested when they are used,
            // the config and home before the run and the WAV file after it.
            if (value.empty()) throw UsageError(argument + " needs a path");
            target = std::filesystem::path(value);
        } else if (argument == "--desktop") {
            if (options.desktop) throw UsageError(argument + " given twice");
            options.desktop = parseDesktopOption(reader.value(argument));
        } else if (argument.size() > 1 && argument[0] == '-') {
            throw UsageError("unknown option '" + argument + "'");
        } else if (haveScenario) {
            throw UsageError("unexpected argument '" + argument + "'");
        } else {
            options.scenario = argument;
            haveScenario = true;
        }
    }
    if (!haveScenario) throw UsageError("needs a scenario file (or demo)");
    return options;
}

// The literal names "demo" and "-" take precedence over files with those names, so a file called
// demo in the current folder is never read.
std::string scenarioText(const SimulateOptions& options, Io& io)
{
    if (options.scenario == "demo") return std::string(sim::demoScenarioText());
    // istreambuf_iterator reads the stream to its end as raw characters without skipping
    // whitespace, so line breaks in the scenario survive.
    if (options.scenario == "-") return std::string(std::istreambuf_iterator<char>(io.in), {});
    std::error_code error;
    auto text = files::read(options.scenario, &error);
    if (!text) throw UsageError("cannot read " + options.scenario + ": " + error.message());
    return *text;
}

int runSimulate(const Arguments& arguments, Io& io)
{
    SimulateOptions options = parseOptions(arguments);
    std::string text = scenarioText(options, io);
    sim::Scenario scenario;
    try {
        scenario = sim::Scenario::parse(text);
    } catch (const sim::ScenarioError& error) {
        // Parse errors name where the text came from, so text read from "-" is reported as
        // "standard input".
        std::string source = options.scenario == "-" ? "standard input" : options.scenario;
        throw UsageError(source + ": " + error.what());
    }
    if (options.configFile) checkConfigFile(*options.configFile);
    if (options.home) {
        std::error_code error;
        // The error_code overload keeps creation failures from throwing. Only whether a folder
        // exists afterwards matters: an existing folder or a newly made one both pass, while a
        // path that names a file throws.
        std::filesystem::create_directories(*options.home, error);
        if (!std::filesystem::is_directory(*options.home))
            throw UsageError("cannot use the folder " + options.home->string());
    }

    sim::Transcript transcript(io.out);
    sim::SimulatedWorld::Options machine{.home = options.home, .configFile = options.configFile};
    // The Options default desktop is replaced only when --desktop was given.
    if (options.desktop) machine.desktop = *options.desktop;
    sim::SimulatedWorld world(transcript, std::move(machine));
    world.run(scenario);
    if (options.wav) {
        std::string error;
        // The recording is read only after run returns, so it covers the whole scenario.
        if (!world.virtualMicRecording().writeFloat32(*options.wav, &error))
            throw UsageError("cannot write " + options.wav->string() + ": " + error);
    }
    return 0;
}

// Registers the command name, its usage line and runSimulate under a static object in this
// translation unit.
CommandRegistration registration("simulate",
    "simulate SCENARIO|demo [--config FILE] [--home DIR] [--wav FILE] [--desktop macos|linux]  run the application "
    "on the simulated platform in virtual time; the transcript of its effects, one JSON object per line; --wav also "
    "writes what the virtual microphone's input carried; --desktop says whose desktop the machine is (linux by "
    "default)",
    runSimulate);

} // namespace

} // namespace tovaro::cli
