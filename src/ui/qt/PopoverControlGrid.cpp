/*
 * Lays out four PopoverControlTile widgets in a two-column grid with equal stretch. Three tiles
 * run whatever command their current ControlTile carries. The profile tile is wrapped in a
 * VeltaPopupMenu whose entries come from the batch-profile catalogue. refresh rebuilds each tile's
 * data from the view model.
 */
#include "ui/qt/PopoverControlGrid.h"

#include "model/RemoteButtonCatalog.h"
#include "ui/RemoteBarViewModel.h"
#include "ui/kit/VeltaPopupMenu.h"
#include "ui/qt/MenuBarPopoverLogic.h"
#include "ui/qt/PopoverControlTile.h"
#include "ui/qt/PopoverText.h"

#include <QGridLayout>

namespace tovaro {

PopoverControlGrid::PopoverControlGrid(RemoteBarViewModel& viewModel, const VeltaPalette& palette, QWidget* parent)
    : QWidget(parent)
    , viewModel_(viewModel)
{
    setObjectName("controlGrid");
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // Together with the tiles' minimum width of 10, this lets both columns shrink to 10.
    grid->setColumnMinimumWidth(0, 10);
    grid->setColumnMinimumWidth(1, 10);

    auto makeTile = [&](const char* name) {
        auto* tile = new PopoverControlTile(palette);
        tile->setObjectName(name);
        connect(tile, &QAbstractButton::clicked, this, [this, tile] {
            // The command is read at click time, so it follows the latest setTile; a tile without
            // a command does nothing.
            if (tile->tile().command) perform(viewModel_, *tile->tile().command);
        });
        return tile;
    };
    mapping_ = makeTile("mappingTile");
    mouse_ = makeTile("mouseTile");
    mic_ = makeTile("micTile");
    // Gets no click handler; the popup menu built around it handles it, and the menu is what goes
    // into the grid.
    profile_ = new PopoverControlTile(palette);
    profile_->setObjectName("profileTile");

    VeltaPopupMenu::Options menuOptions;
    menuOptions.minWidth = 224;
    profileMenu_ = new VeltaPopupMenu(
        palette, profile_,
        [this] {
            // The builder looks up the current profile each time it runs, so the check mark
            // follows the config.
            const BatchProfile* current = currentBatchProfile(viewModel_.config.get());
            std::vector<VeltaMenuEntry> entries;
            for (const auto& profile : RemoteButtonCatalog::batchProfiles()) {
                // A by-value copy, so each entry's action keeps its own profile.
                BatchProfile chosen = profile;
                entries.push_back(VeltaMenuEntry::item(
                    qtText(profile.id), qtText(profile.title), "",
                    [this, chosen] {
                        // The action does nothing when no handler is set.
                        if (viewModel_.onApplyBatchProfile) viewModel_.onApplyBatchProfile(chosen);
                    },
                    current && current->id == profile.id));
            }
            return entries;
        },
        menuOptions);
    profileMenu_->setObjectName("profileMenu");

    grid->addWidget(mapping_, 0, 0);
    grid->addWidget(mouse_, 0, 1);
    grid->addWidget(mic_, 1, 0);
    grid->addWidget(profileMenu_, 1, 1);
    refresh();
}

void PopoverControlGrid::refresh()
{
    mapping_->setTile(mappingTile(viewModel_));
    mouse_->setTile(mouseTile(viewModel_));
    mic_->setTile(micTile(viewModel_));
    profile_->setTile(profileTile(viewModel_));
}

} // namespace tovaro
