#pragma once

#include "ui/kit/VeltaSurfaces.h"
#include "ui/qt/MenuBarPopoverLogic.h"

#include <vector>

class QVBoxLayout;

namespace tovaro {

class RemoteBarViewModel;

// The list of missing permissions, one row per issue (a coloured dot, the title, the state and a
// button), separated by dividers. The popover shows it only while there is an issue.
class PopoverPermissionBanner : public VeltaCardSurface {
public:
    PopoverPermissionBanner(RemoteBarViewModel& viewModel, const VeltaPalette& palette, QWidget* parent = nullptr);

    void refresh();
    bool hasRows() const { return !shown_.empty(); }

private:
    RemoteBarViewModel& viewModel_;
    VeltaPalette palette_;
    QVBoxLayout* rows_;
    std::vector<PermissionRow> shown_;
    bool built_ = false;
};

} // namespace tovaro
