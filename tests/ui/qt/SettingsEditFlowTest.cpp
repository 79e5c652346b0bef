// One edit made the way a person makes it, from the settings window to the remote: the mappings
// page's picker records a key combination typed in the window, the application saves it, and
// the next press of the button posts it.
#include "actions/ShortcutRecorder.h"
#include "app/AppDelegate.h"
#include "app/sim/Scenario.h"
#include "app/sim/SimulatedWorld.h"
#include "app/sim/Transcript.h"
#include "core/Files.h"
#include "platform/EventPoster.h"
#include "platform/qt/QtKeyEventMonitor.h"
#include "support/ActionBuilders.h"
#include "ui/RemoteBarViewModel.h"
#include "ui/kit/VeltaDropdownCoordinator.h"
#include "ui/kit/VeltaDropdownPanelView.h"
#include "ui/kit/VeltaMotion.h"
#include "ui/qt/PickerFieldLabel.h"
#include "ui/qt/SettingsMappingsPage.h"
#include "ui/qt/SettingsWindowView.h"
#include "ui/qt/VeltaActionPickerMenu.h"

#include <QTest>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

using namespace tovaro;
using namespace tovaro::test::actions;

namespace {

// Counts transcript lines that contain a "config": key. The test compares the counts before and
// after the edit to show exactly one save.
int savesIn(const std::string& transcript)
{
    int saves = 0;
    std::istringstream lines(transcript);
    for (std::string line; std::getline(lines, line);) saves += line.find("\"config\":") != std::string::npos ? 1 : 0;
    return saves;
}

// A missing or undecodable file fails the expectations and yields a default AppConfig, so the
// comparison that follows still runs.
AppConfig savedFile(const std::filesystem::path& file)
{
    auto text = files::read(file);
    EXPECT_TRUE(text.has_value());
    auto config = AppConfig::decode(text.value_or(""));
    EXPECT_TRUE(config.has_value());
    return config.value_or(AppConfig{});
}

// Virtual time is advanced to the event's timestamp before the event is applied, so queued work
// due earlier runs first.
void play(sim::SimulatedWorld& world, const std::string& line)
{
    sim::ScenarioEvent event = sim::Scenario::parseLine(line, 1);
    world.advanceTo(event.t);
    world.apply(event);
}

} // namespace

TEST(SettingsEditFlow, ABackPressRecordedInTheMappingsPageIsSavedOnceAndThenPosted)
{
    VeltaMotion::setReduceMotion(true);
    std::ostringstream out;
    sim::Transcript transcript(out);
    sim::SimulatedWorld world(transcript, {});
    world.launch();
    // Connects a simulated remote at 0.1 s. Advancing to 0.5 s lets that settle before the
    // baseline configuration and save count are captured.
    play(world, R"({"t":0.1,"remote":{"name":"Chromecast Remote","versionNumber":272,"battery":80}})");
    world.advanceTo(0.5);
    RemoteBarViewModel& vm = *world.delegate().vm();
    AppConfig before = savedFile(world.configFile());
    int savesBefore = savesIn(out.str());

    QtKeyEventMonitor keys;
    SettingsWindowServices services;
    services.keyEvents = &keys;
    services.queue = &world.queue();
    services.filePanels = &world.machine().panels;
    {
        SettingsWindowView view(vm, services);
        view.resize(1100, 720);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        vm.navigate(RemoteBarPage::mappings);
        QCoreApplication::processEvents();

        MappingRow* row = view.mappingsPage()->row("0x0224");
        ASSERT_NE(row, nullptr);
        QTest::mouseClick(row->pressPicker()->field(), Qt::LeftButton);
        auto* panel = VeltaDropdownCoordinator::shared().activePanel();
        ASSERT_NE(panel, nullptr);
        // The press picker's dropdown must offer the record entry first; clicking it arms the
        // recorder for this binding's press.
        ASSERT_EQ(panel->state().entries()[0].id, "rec");
        QTest::mouseClick(panel, Qt::LeftButton, {}, panel->rowRect(0).center().toPoint());
        ASSERT_EQ(view.recorder()->targetID(), "0x0224-press");

        // Control+Z typed in the window (Control is the control modifier on every desktop).
        view.setFocus();
        QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
        // Typing the combination ends the recording, which clears the recorder's target.
        EXPECT_FALSE(view.recorder()->targetID());
        QCoreApplication::processEvents();
    }
    // Advancing virtual time lets the queued save run before the file is checked.
    world.advanceTo(1.0);

    // The expected configuration is the baseline with only this binding's press replaced, so any
    // other change fails the comparison.
    AppConfig expected = before;
    for (auto& binding : expected.bindings)
        if (binding.code == "0x0224") binding.press = combo(6, {"control"});
    EXPECT_EQ(savedFile(world.configFile()), expected);
    EXPECT_EQ(savesIn(out.str()), savesBefore + 1);

    // The next press of Back on the remote (key index 11 of report 1) posts ⌃Z.
    std::size_t postedBefore = world.eventPoster().keyStrokes().size();
    // Two reports half a second apart at 2.0 s and 2.1 s; together they must yield exactly one
    // key-down and one key-up of Z.
    play(world, R"({"t":2.0,"hid":{"reportId":1,"bytes":"0B"}})");
    play(world, R"({"t":2.1,"hid":{"reportId":1,"bytes":"00"}})");
    world.advanceTo(3.0);
    auto events = world.eventPoster().keyStrokes();
    std::vector<KeyStroke> keysOfZ;
    // Only Z strokes posted after the baseline, and not modifier changes, are kept, so the Control
    // strokes around them are ignored.
    for (std::size_t i = postedBefore; i < events.size(); ++i)
        if (events[i].key == Key::z && !events[i].modifierChange) keysOfZ.push_back(events[i]);
    ASSERT_EQ(keysOfZ.size(), 2u);
    EXPECT_TRUE(keysOfZ[0].down);
    EXPECT_FALSE(keysOfZ[1].down);
    EXPECT_EQ(keysOfZ[0].modifiers, (ModifierKeys{Key::leftControl}));
    // The transcript of that press says the same: a key-down of Z (key code 6) with Control.
    bool transcribed = false;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        const auto entry = nlohmann::json::parse(line);
        // Skips entries before the press and entries that carry no post record.
        if (entry.at("t").get<double>() < 2.0 || !entry.contains("post")) continue;
        const auto& post = entry.at("post");
        if (post.at("type") == "keyDown" && post.at("keyCode") == 6)
            transcribed = (post.at("flags").get<uint64_t>() & eventFlags::control) != 0;
    }
    EXPECT_TRUE(transcribed) << out.str();
}
