#pragma once

#include "ui/qt/SettingsPageContext.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QVBoxLayout;
class QVariantAnimation;

namespace tovaro {

class VeltaScrollView;
class VeltaTextField;

// The settings page: a navigation column (a search over the sections' titles and keywords and
// the sections in two groups, each with its status dot) and the selected section's cards: the
// microphone and sound card, the air mouse and keys, the permissions, and the general settings.
// Every control writes the view model's configuration (then raises onConfigChanged) or raises a
// view-model callback.
class SettingsPreferencesPage : public QWidget {
public:
    explicit SettingsPreferencesPage(SettingsPageContext& context, QWidget* parent = nullptr);

    void refresh();
    VeltaTextField* searchField() const { return search_; }
    // The navigation rows shown now, in order.
    std::vector<RemoteSettingsSection> shownSections() const;
    QAbstractButton* navRow(RemoteSettingsSection section) const;
    QWidget* sectionContent() const { return content_; }

private:
    class NavColumn;
    class NavRow;

    void rebuildNav();
    void rebuildSection();
    std::string structureKey() const;
    // Changes the configuration and announces it when something changed.
    void setConfig(const std::function<void(AppConfig&)>& edit);

    QWidget* audioSection();
    QWidget* controlsSection();
    QWidget* permissionsSection();
    QWidget* generalSection();

    SettingsPageContext& context_;
    VeltaTextField* search_ = nullptr;
    NavColumn* nav_ = nullptr;
    QVBoxLayout* navRows_ = nullptr;
    std::vector<NavRow*> navButtons_;
    std::string navKey_;
    VeltaScrollView* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    std::string sectionKey_;
    std::vector<std::function<void()>> refreshers_;
};

} // namespace tovaro
