#include "app/cli/Command.h"

#include "app/sim/DemoScenario.h"
#include "app/sim/Scenario.h"
#include "model/AppConfig.h"
#include "platform/sim/SimLoginItem.h"
#include "platform/sim/SimUserDefaults.h"
#include "platform/sim/SimWallClock.h"
#include "ui/RemoteBarViewModel.h"
#include "ui/qt/OffscreenRenderer.h"
#include "ui/qt/QtApplicationSetup.h"

#include <QImageWriter>

#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace tovaro::cli {

namespace {

constexpr const char* usage
    = "snapshot VIEW --out FILE.png [--appearance light|dark] [--contrast high] [--scale N] [--dark-menu-bar]  "
      "renders a view offscreen: icon:STATE (connected, streaming, mouseMode, paused, disconnected), popover, "
      "popover:keymap, popover:signals";

struct SnapshotOptions {
    std::string view;
    std::string out;
    bool dark = false;
    bool highContrast = false;
    double scale = 1;
    bool darkMenuBar = false;
};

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

SnapshotOptions parseOptions(const Arguments& arguments)
{
    SnapshotOptions options;
    OptionReader reader(arguments);
    while (!reader.done()) {
        const std::string& argument = reader.next();
        if (argument == "--out") {
            options.out = reader.value(argument);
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
        } else if (argument == "--dark-menu-bar") {
            options.darkMenuBar = true;
        } else if (argument.size() > 1 && argument[0] == '-') {
            throw UsageError("unknown option '" + argument + "'");
        } else if (!options.view.empty()) {
            throw UsageError("unexpected argument '" + argument + "'");
        } else {
            options.view = argument;
        }
    }
    if (options.view.empty()) throw UsageError("needs a view (icon:STATE, popover, popover:keymap, popover:signals)");
    if (options.out.empty()) throw UsageError("needs --out FILE.png");
    return options;
}

// The view model of a fresh start with the default configuration and the demo's remote attached.
void attachDemoRemote(RemoteBarViewModel& viewModel)
{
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

void write(const QImage& image, const std::string& path)
{
    QImageWriter writer(QString::fromStdString(path), "png");
    if (!writer.write(image)) throw UsageError("cannot write " + path + ": " + writer.errorString().toStdString());
}

int runSnapshot(const Arguments& arguments, Io& io)
{
    SnapshotOptions options = parseOptions(arguments);
    std::optional<RemoteMenuBarState> iconState;
    std::optional<PopoverDrawerTab> drawer;
    bool popover = false;
    if (options.view.rfind("icon:", 0) == 0) {
        iconState = remoteMenuBarStateFromCaseName(options.view.substr(5));
        if (!iconState) throw UsageError("unknown icon state '" + options.view.substr(5) + "'");
    } else if (options.view == "popover") {
        popover = true;
    } else if (options.view == "popover:keymap" || options.view == "popover:signals") {
        popover = true;
        drawer = options.view == "popover:keymap" ? PopoverDrawerTab::keymap : PopoverDrawerTab::signals;
    } else {
        throw UsageError("unknown view '" + options.view + "'");
    }

    // The widgets need an application object. Snapshots never need a display: without one made by
    // the caller, an offscreen application lives for this command only.
    auto application = makeQtApplication(QtPlatform::offscreen);
    QImage image;
    if (iconState) {
        image = renderMenuBarIcon(*iconState, options.darkMenuBar, options.scale);
    } else if (popover) {
        sim::SimUserDefaults defaults;
        sim::SimLoginItem loginItem;
        sim::SimWallClock wallClock(std::chrono::system_clock::now());
        RemoteBarViewModel viewModel(AppConfig::defaultConfig(), defaults, loginItem, wallClock);
        attachDemoRemote(viewModel);
        image = renderPopover(viewModel, defaults, {options.dark, options.highContrast, options.scale}, drawer);
    }
    write(image, options.out);
    io.out << options.out << " " << image.width() << "x" << image.height() << "\n";
    return 0;
}

CommandRegistration registration("snapshot", usage, runSnapshot);

} // namespace

} // namespace tovaro::cli
