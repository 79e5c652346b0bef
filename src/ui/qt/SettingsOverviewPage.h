#pragma once

#include "ui/qt/SettingsPageContext.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace tovaro {

class KeymapGuideStageView;
class VeltaPopupMenu;
class VeltaPrimaryPillButton;

// The keymap overview: the title, the header (batch profiles, the microphone pill, the "更多" menu
// of the keymap picture and the configuration file), the pulse strip of the remote's state and the
// keymap guide, whose jump to a button opens the mappings page at its row.
class SettingsOverviewPage : public QWidget {
public:
    explicit SettingsOverviewPage(SettingsPageContext& context, QWidget* parent = nullptr);

    void refresh();
    KeymapGuideStageView* stage() const { return stage_; }
    VeltaPopupMenu* profilesMenu() const { return profiles_; }
    VeltaPopupMenu* moreMenu() const { return more_; }

private:
    QWidget* makePulseStrip();

    SettingsPageContext& context_;
    KeymapGuideStageView* stage_ = nullptr;
    VeltaPopupMenu* profiles_ = nullptr;
    VeltaPopupMenu* more_ = nullptr;
    VeltaPrimaryPillButton* mic_ = nullptr;
    std::vector<std::function<void()>> refreshers_;
};

// The "预设方案" menu shared by the overview and the mappings page.
VeltaPopupMenu* makeBatchProfilesMenu(SettingsPageContext& context, bool autoOpen);

} // namespace tovaro
