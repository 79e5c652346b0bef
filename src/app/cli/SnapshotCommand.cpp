/*
 * Implements the `snapshot` command, which draws one application view offscreen and writes it as a
 * PNG, or as an SVG for the keymap guide. runSnapshot parses the options, turns the view name into
 * a ViewRequest and checks the output extension. The menu-bar icon is drawn from its state alone.
 * Every other view gets a SnapshotModel, which either plays a scenario on a SimulatedWorld or
 * builds a default view model with the demo remote attached. The matching renderer then receives
 * that view model, a RenderEnvironment and, where needed, the model's queue, key monitor and file
 * panels. The path and the picture size are printed on one line.
 */
#include "app/cli/Command.h"
#include "app/cli/DesktopOption.h"

#include "app/AppDelegate.h"
#include "app/sim/DemoScenario.h"
#include "app/sim/Scenario.h"
#include "app/sim/SimulatedWorld.h"
#include "app/sim/Transcript.h"
#include "core/Files.h"
#include "core/ManualMainQueue.h"
#include "core/Text.h"
#include "model/AppConfig.h"
#include "platform/sim/SimFilePanels.h"
#include "platform/sim/SimKeyEventMonitor.h"
#include "platform/sim/SimLoginItem.h"
#include "platform/sim/SimUserDefaults.h"
#include "platform/sim/SimWallClock.h"
#include "ui/RemoteBarViewModel.h"
#include "ui/qt/OffscreenRenderer.h"

#include <QApplication>
#include <QImageWriter>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

namespace tovaro::cli {

namespace {

constexpr const char* usage
    = "snapshot VIEW --out FILE.png [--scenario FILE|demo] [--appearance light|dark] [--contrast high] [--scale N] "
      "[--desktop macos|linux] [--dark-menu-bar]  renders a view offscreen, after running the scenario on the "
      "simulated machine in virtual time: icon:STATE (connected, streaming, mouseMode, paused, disconnected), "
      "popover, popover:keymap, popover:signals, settings, settings:overview|mappings|diagnostics|settings[:SECTION], "
      "guide-editor:CODE, action-editor:KIND, keymap-guide (an .svg --out writes SVG)";

// Defaults are light appearance, normal contrast, scale 1 and the macOS desktop. Unlike simulate,
// a repeated option simply overwrites the earlier value.
struct SnapshotOptions {
    std::string view;
    std::string out;
    std::optional<std::string> scenario;
    bool dark = false;
    bool highContrast = false;
    double scale = 1;
    bool darkMenuBar = false;
    DesktopFlavour flavour = DesktopFlavour::macOS;
};

// What a view name asks for.
struct ViewRequest {
    // Chooses which renderer runSnapshot calls; the default, popover, is what the plain view name
    // "popover" also gives.
    enum class Kind { icon, popover, settings, guideEditor, actionEditor, keymapGuide };
    Kind kind = Kind::popover;
    // parseView fills only the fields of the chosen kind: iconState for icon, drawer for popover,
    // page and section for settings, code for guideEditor and actionKind for actionEditor.
    std::optional<RemoteMenuBarState> iconState;
    std::optional<PopoverDrawerTab> drawer;
    std::optional<RemoteBarPage> page;
    std::optional<RemoteSettingsSection> section;
    std::string code;
    ActionKind actionKind = ActionKind::none;
};

// The whole text must be a number in [0.5, 8]. For example, "2" gives 2.0, "2x" fails because only
// one character is used, and "9" is out of range. Exceptions from stod for non-numbers or overflow
// are swallowed, so every failure ends in the same UsageError.
double parseScale(const std::string& text)
{
    try {
        std::size_t used = 0;
        double scale = std::stod(text, &used);
        if (used == text.size() && scale >= 0.5 && scale <= 8) return scale;
    } catch (const std::exception&) {
    }
    throw UsageError("--scale needs a number from 0.5 to 8, not '" + text + "'");
}

// --out and --scenario are stored unchecked here; the out extension is checked in runSnapshot and
// the scenario when it is loaded. --contrast also accepts "normal", which resets it.
SnapshotOptions parseOptions(const Arguments& arguments)
{
    SnapshotOptions options;
    OptionReader reader(arguments);
    while (!reader.done()) {
        const std::string& argument = reader.next();
        if (argument == "--out") {
            options.out = reader.value(argument);
        } else if (argument == "--scenario") {
            options.scenario = reader.value(argument);
        } else if (argument == "--appearance") {
            std::string value = reader.value(argument);
            if (value != "light" && value != "dark")
                throw UsageError("--appearance is light or dark, not '" + value + "'");
            options.dark = value == "dark";
        } else if (argument == "--contrast") {
            std::string value = reader.value(argument);
            if (value != "high" && value != "normal")
                throw UsageError("--contrast is high or normal, not '" + value + "'");
            options.highContrast = value == "high";
        } else if (argument == "--scale") {
            options.scale = parseScale(reader.value(argument));
        } else if (argument == "--desktop") {
            options.flavour = parseDesktopOption(reader.value(argument));
        } else if (argument == "--dark-menu-bar") {
            // A bare flag that takes no value, unlike the options above it.
            options.darkMenuBar = true;
        } else if (argument.size() > 1 && argument[0] == '-') {
            throw UsageError("unknown option '" + argument + "'");
        } else if (!options.view.empty()) {
            throw UsageError("unexpected argument '" + argument + "'");
        } else {
            options.view = argument;
        }
    }
    if (options.view.empty()) throw UsageError("needs a view (icon:STATE, popover, settings, keymap-guide, ...)");
    if (options.out.empty()) throw UsageError("needs --out FILE.png");
    return options;
}

// Searches every case of T for one whose raw value equals the text exactly and returns nullopt
// when none does; callers turn that into a UsageError.
template <typename T> std::optional<T> caseNamed(std::string_view raw)
{
    for (T value : allCases<T>())
        if (rawValue(value) == raw) return value;
    return std::nullopt;
}

// Prefix tests use rfind(prefix, 0), which matches only at position 0, so "xicon:a" is an unknown
// view rather than an icon.
ViewRequest parseView(const std::string& view)
{
    ViewRequest request;
    // Returns the text after the prefix; it is called only after that prefix has matched.
    auto after = [&](std::string_view prefix) { return view.substr(prefix.size()); };
    if (view.rfind("icon:", 0) == 0) {
        request.kind = ViewRequest::Kind::icon;
        request.iconState = remoteMenuBarStateFromCaseName(after("icon:"));
        if (!request.iconState) throw UsageError("unknown icon state '" + after("icon:") + "'");
    } else if (view == "popover") {
        request.kind = ViewRequest::Kind::popover;
    } else if (view == "popover:keymap" || view == "popover:signals") {
        request.kind = ViewRequest::Kind::popover;
        request.drawer = view == "popover:keymap" ? PopoverDrawerTab::keymap : PopoverDrawerTab::signals;
    } else if (view == "settings") {
        request.kind = ViewRequest::Kind::settings;
    } else if (view.rfind("settings:", 0) == 0) {
        request.kind = ViewRequest::Kind::settings;
        std::string rest = after("settings:");
        // The page name runs to the first colon or the end of the text. For example,
        // "settings:settings:SECTION" gives page "settings" and section "SECTION", while
        // "settings:mappings" leaves no colon and so no section.
        std::string pageName = rest.substr(0, rest.find(':'));
        request.page = caseNamed<RemoteBarPage>(pageName);
        if (!request.page) throw UsageError("unknown settings page '" + pageName + "'");
        if (auto colon = rest.find(':'); colon != std::string::npos) {
            std::string sectionName = rest.substr(colon + 1);
            request.section = caseNamed<RemoteSettingsSection>(sectionName);
            // A section is allowed only on the settings page, so any section after another page is
            // refused with the same message as an unknown section.
            if (*request.page != RemoteBarPage::settings || !request.section)
                throw UsageError("unknown settings section '" + sectionName + "'");
        }
    } else if (view.rfind("guide-editor:", 0) == 0) {
        request.kind = ViewRequest::Kind::guideEditor;
        request.code = after("guide-editor:");
        // Beyond being non-empty, the code is passed as given to renderQuickEditor.
        if (request.code.empty()) throw UsageError("guide-editor needs a button code");
    } else if (view.rfind("action-editor:", 0) == 0) {
        request.kind = ViewRequest::Kind::actionEditor;
        auto kind = caseNamed<ActionKind>(after("action-editor:"));
        if (!kind) throw UsageError("unknown action kind '" + after("action-editor:") + "'");
        request.actionKind = *kind;
    } else if (view == "keymap-guide") {
        request.kind = ViewRequest::Kind::keymapGuide;
    } else {
        throw UsageError("unknown view '" + view + "'");
    }
    return request;
}

// The view model of a fresh start with the default configuration and the demo's remote attached.
void attachDemoRemote(RemoteBarViewModel& viewModel)
{
    // Only the first RemoteAttach event in the demo scenario is used; without one, the view model
    // keeps its existing device info. Missing text fields become empty strings and a missing
    // version becomes 0. The name and battery keep the RemoteDeviceInfo defaults when they are
    // absent.
    auto scenario = sim::Scenario::parse(sim::demoScenarioText());
    for (const auto& event : scenario.events) {
        const auto* remote = std::get_if<sim::RemoteAttach>(&event.action);
        if (!remote) continue;
        RemoteDeviceInfo device;
        device.connected = true;
        if (remote->name) device.name = *remote->name;
        device.manufacturer = remote->manufacturer.value_or("");
        device.versionNumber = remote->versionNumber.value_or(0);
        device.firmware = remote->firmware.value_or("");
        device.serial = remote->serial.value_or("");
        device.address = remote->address.value_or("");
        if (remote->battery) device.batteryPercent = static_cast<int>(*remote->battery);
        viewModel.deviceInfo.set(device);
        return;
    }
}

// Follows the same rules as simulate except that standard input is not offered: "demo" is the
// built-in text and anything else is a file path. Read and parse failures become UsageError,
// prefixed with the source.
sim::Scenario loadScenario(const std::string& source)
{
    std::string text;
    if (source == "demo") {
        text = sim::demoScenarioText();
    } else {
        std::error_code error;
        auto read = files::read(source, &error);
        if (!read) throw UsageError("cannot read " + source + ": " + error.message());
        text = *read;
    }
    try {
        return sim::Scenario::parse(text);
    } catch (const sim::ScenarioError& error) {
        throw UsageError(source + ": " + error.what());
    }
}

// The state a view is drawn from: the application after a scenario on the simulated machine of
// the desktop the picture is of, or a fresh view model with the demo's remote attached. Either
// way the wall clock is the simulated machine's fixed one, so pictures come out the same on every
// run.
class SnapshotModel {
public:
    // With a scenario, launches the world and replays the events in order, advancing virtual time
    // to each event before applying it. Time is then advanced to endTime, even if the last event
    // came earlier. The view model drawn is the one owned by the world's delegate.
    SnapshotModel(const std::optional<std::string>& scenario, DesktopFlavour desktop)
    {
        if (scenario) {
            sim::Scenario played = loadScenario(*scenario);
            sim::SimulatedWorld::Options options;
            options.desktop = desktop;
            world_ = std::make_unique<sim::SimulatedWorld>(transcript_, std::move(options));
            world_->launch();
            // Played up to its end; the application is left running, as the picture shows it.
            for (const sim::ScenarioEvent& event : played.events) {
                world_->advanceTo(event.t);
                // The End event is reached in time but never applied.
                if (std::holds_alternative<sim::End>(event.action)) break;
                world_->apply(event);
            }
            world_->advanceTo(played.endTime);
            viewModel_ = world_->delegate().vm();
        } else {
            // Without a scenario, nothing is launched or played; the view model is the default
            // configuration plus the demo remote.
            own_ = std::make_unique<Own>();
            attachDemoRemote(own_->viewModel);
            viewModel_ = &own_->viewModel;
        }
    }

    RemoteBarViewModel& viewModel() { return *viewModel_; }
    // Each accessor serves the world when a scenario was played and Own otherwise; the constructor
    // sets exactly one of world_ and own_.
    MainQueue& queue() { return world_ ? static_cast<MainQueue&>(world_->queue()) : own_->queue; }
    KeyEventMonitor& keyEvents() { return world_ ? world_->machine().keyEvents : own_->keyEvents; }
    FilePanels& panels() { return world_ ? world_->machine().panels : own_->panels; }

private:
    // Members are constructed in declaration order, so viewModel is declared last because its
    // initializer uses the defaults, login item and wall clock declared above it.
    struct Own {
        sim::SimUserDefaults defaults;
        sim::SimLoginItem loginItem;
        sim::SimWallClock wallClock{sim::SimulatedMachineOptions{}.wallClockStart};
        ManualMainQueue queue;
        SimKeyEventMonitor keyEvents;
        SimFilePanels panels;
        RemoteBarViewModel viewModel{AppConfig::defaultConfig(), defaults, loginItem, wallClock};
    };

    // The world's transcript goes into a string stream that is never read. discarded_ must be
    // declared before transcript_, which is constructed with a reference to it.
    std::ostringstream discarded_;
    sim::Transcript transcript_{discarded_};
    std::unique_ptr<sim::SimulatedWorld> world_;
    std::unique_ptr<Own> own_;
    // Points into either the world's delegate or own_, both owned here, so it is valid for this
    // object's lifetime.
    RemoteBarViewModel* viewModel_ = nullptr;
};

// Forces the PNG format whatever the extension; Qt's error string is carried into the UsageError.
void write(const QImage& image, const std::string& path)
{
    QImageWriter writer(QString::fromStdString(path), "png");
    if (!writer.write(image)) throw UsageError("cannot write " + path + ": " + writer.errorString().toStdString());
}

int runSnapshot(const Arguments& arguments, Io& io)
{
    SnapshotOptions options = parseOptions(arguments);
    ViewRequest request = parseView(options.view);
    // Only the keymap guide has a vector form; every other view is a PNG, under no other name.
    const std::string extension = std::filesystem::path(options.out).extension().string();
    // The comparison ignores case, so "out.PNG" is accepted; ".svg" counts only for the keymap
    // guide and is refused for any other view.
    const bool svg = request.kind == ViewRequest::Kind::keymapGuide && text::caseInsensitiveEquals(extension, ".svg");
    if (!svg && !text::caseInsensitiveEquals(extension, ".png")) {
        throw UsageError(request.kind == ViewRequest::Kind::keymapGuide
                ? "--out needs a name ending in .png or .svg, not '" + options.out + "'"
                : "--out needs a name ending in .png, not '" + options.out + "'");
    }
    // The icon needs no model and no time-zone setting; it is drawn from the parsed state alone
    // and returns early.
    if (request.kind == ViewRequest::Kind::icon) {
        auto application = ensureOffscreenApplication();
        QImage image = renderMenuBarIcon(*request.iconState, options.darkMenuBar, options.scale);
        write(image, options.out);
        io.out << options.out << " " << image.width() << "x" << image.height() << "\n";
        return 0;
    }

    // Log times are the simulated clock's, read the same wherever the picture is taken.
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    auto application = ensureOffscreenApplication();
    SnapshotModel model(options.scenario, options.flavour);
    RenderEnvironment environment{options.dark, options.highContrast, options.scale};
    RemoteBarViewModel& viewModel = model.viewModel();
    QImage image;
    switch (request.kind) {
    case ViewRequest::Kind::popover: {
        // The popover gets a separate SimUserDefaults of its own, not the one the model's view
        // model was built with.
        sim::SimUserDefaults defaults;
        image = renderPopover(viewModel, defaults, environment, request.drawer);
        break;
    }
    case ViewRequest::Kind::settings: {
        // Navigation happens only when a page was named; plain "settings" shows whatever page the
        // view model is already on.
        if (request.page) viewModel.navigate(*request.page, request.section);
        SettingsWindowServices services;
        services.keyEvents = &model.keyEvents();
        services.queue = &model.queue();
        services.filePanels = &model.panels();
        services.flavour = options.flavour;
        image = renderSettingsWindow(viewModel, environment, services);
        break;
    }
    case ViewRequest::Kind::guideEditor: {
        ActionEditingServices services;
        services.keyEvents = &model.keyEvents();
        services.queue = &model.queue();
        services.flavour = options.flavour;
        image = renderQuickEditor(viewModel, environment, services, request.code);
        break;
    }
    case ViewRequest::Kind::actionEditor:
        image = renderActionEditor(environment, request.actionKind, options.flavour);
        break;
    case ViewRequest::Kind::keymapGuide:
        // The SVG writer creates the file itself. The fixed keymapGuideSize is printed, and the
        // function returns before the PNG write below.
        if (svg) {
            std::string error;
            if (!writeKeymapGuideSVG(viewModel, environment, options.flavour, options.out, &error))
                throw UsageError(error);
            io.out << options.out << " " << keymapGuideSize.width() << "x" << keymapGuideSize.height() << "\n";
            return 0;
        }
        image = renderKeymapGuide(viewModel, environment, options.flavour);
        break;
    // Icons have already returned above; this case only completes the switch over every kind.
    case ViewRequest::Kind::icon:
        break;
    }
    write(image, options.out);
    io.out << options.out << " " << image.width() << "x" << image.height() << "\n";
    return 0;
}

CommandRegistration registration("snapshot", usage, runSnapshot);

} // namespace

} // namespace tovaro::cli
