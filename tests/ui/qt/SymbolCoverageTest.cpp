/*
 * Gathers symbol names from several sources and checks that each one has a drawn glyph. The
 * sources are the page and section enumerations, the default button bindings, the popover's extra
 * entries, the four tiles in every combination of view-model state, and fixed lists for the other
 * windows. The names go into a set, so each distinct name is checked once and a failure reports it
 * by name.
 */
#include "model/RemoteButtonCatalog.h"
#include "ui/RemoteBarPage.h"
#include "ui/RemoteBarViewModelTexts.h"
#include "ui/RemoteSettingsSection.h"
#include "ui/kit/VeltaSymbols.h"
#include "ui/qt/MenuBarPopoverLogic.h"

#include "ViewModelFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace tovaro;

// Every symbol name the application can show has a drawn glyph, not the placeholder.
TEST(SymbolCoverage, EveryNameTheApplicationUsesHasAGlyph)
{
    std::set<std::string> names;
    for (auto page : allRemoteBarPages) names.insert(std::string(symbol(page)));
    for (auto section : allRemoteSettingsSections) names.insert(std::string(symbol(section)));
    for (const auto& binding : RemoteButtonCatalog::defaultBindings()) names.insert(binding.symbol);
    names.insert(std::string(viewModelTexts::customButtonSymbol));
    // Entries without a symbol are skipped, so the empty string never reaches the check.
    for (const auto& entry : popoverMoreEntries())
        if (!entry.symbol.empty()) names.insert(std::string(entry.symbol));
    test::ViewModelFixture f;
    // The tiles choose their symbol from state, so they are read in all four combinations. The
    // driver name is set once and then stays set, while streaming is toggled inside each pass.
    for (bool driver : {false, true}) {
        if (driver) f.viewModel.blackHoleDeviceName.set("Vendrel Remote Mic");
        for (bool live : {false, true}) {
            f.viewModel.isMicStreaming.set(live);
            for (const auto& tile :
                {mappingTile(f.viewModel), mouseTile(f.viewModel), micTile(f.viewModel), profileTile(f.viewModel)})
                names.insert(tile.symbol);
        }
    }
    // The settings window, the keymap guide and the action editors.
    for (const char* name : {"record.circle", "slider.horizontal.3", "magnifyingglass", "xmark.circle.fill",
             "play.fill", "doc.on.doc", "trash", "arrow.clockwise", "antenna.radiowaves.left.and.right",
             "exclamationmark.triangle", "chevron.right", "shield", "moon", "sun.max", "list.bullet",
             "arrow.up.forward.square", "photo", "doc.richtext", "square.and.arrow.down", "square.and.arrow.up",
             "house.fill", "arrow.left", "speaker.slash.fill", "rectangle.portrait.and.arrow.right", "chevron.up",
             "chevron.left", "mic", "mic.fill", "command", "square.stack.3d.up.fill"})
        names.insert(name);
    // Drawn by the popover and the window chrome themselves.
    for (const char* name : {"ellipsis", "waveform", "map", "waveform.path.ecg", "arrow.up.forward", "power",
             "macwindow", "chevron.down", "checkmark", "xmark", "minus", "plus"})
        names.insert(name);
    // hasVeltaSymbol must be true for every collected name.
    for (const auto& name : names) EXPECT_TRUE(hasVeltaSymbol(name)) << name;
}
