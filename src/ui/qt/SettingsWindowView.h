#pragma once

#include "ui/Published.h"
#include "ui/kit/VeltaPalette.h"
#include "ui/qt/ActionEditorLogic.h"
#include "ui/qt/SettingsPageContext.h"
#include "ui/qt/SettingsWindowLogic.h"
#include "ui/qt/SettingsWindowServices.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QStackedLayout;

namespace tovaro {

class CustomActionEditorSheet;
class RemoteBarViewModel;
class SettingsDiagnosticsPage;
class SettingsIconRail;
class SettingsMappingsPage;
class SettingsOverviewPage;
class SettingsPreferencesPage;
class SheetOverlay;
class ShortcutRecorder;

// The content of the settings window, filling it: the icon rail at the left and the page the view
// model names (keymap overview, mappings, diagnostics, settings), over the window's ambient
// background. The window's title-bar buttons sit over the band at the top of the rail. It shows
// the view model and changes it only through its configuration, updateBinding, navigation and
// callbacks; its own state (filters, queries, the scroll target, the custom-action sheet) lives as
// long as the view, across changes of appearance.
//
// Keys: Escape stops a recording first, otherwise on the settings page returns to the page before;
// "/" focuses the search of the mappings or the settings page; Ctrl+1, Ctrl+2, Ctrl+3 and Ctrl+,
// open the overview, mappings, diagnostics and settings. Changing page or hiding the window stops
// the recorder and closes an open dropdown. Main thread only.
class SettingsWindowView : public QWidget {
public:
    // The view model and the services must outlive the view.
    SettingsWindowView(RemoteBarViewModel& viewModel, SettingsWindowServices services, QWidget* parent = nullptr);
    ~SettingsWindowView() override;

    // The desktop's side of the appearance.
    void setEnvironment(bool systemDark, bool highContrast);
    const VeltaPalette& palette() const { return palette_; }
    SettingsWindowState& state() { return state_; }
    ShortcutRecorder* recorder() const { return recorder_.get(); }

    // The custom-action sheet: open exactly while editingSheet() holds a target.
    const std::optional<BindingEditTarget>& editingSheet() const { return editingSheet_; }
    void openCustomEditor(BindingEditTarget target);
    void closeCustomEditor();
    CustomActionEditorSheet* customEditor() const;

    // The keyboard rules, as the keys run them.
    void escape();
    void focusSearch();

    // Shows the view model's state now (changes are otherwise shown as they happen).
    void refresh();

    SettingsIconRail* rail() const { return rail_; }
    SettingsOverviewPage* overviewPage() const { return overview_; }
    SettingsMappingsPage* mappingsPage() const { return mappings_; }
    SettingsDiagnosticsPage* diagnosticsPage() const { return diagnostics_; }
    SettingsPreferencesPage* preferencesPage() const { return preferences_; }

    static constexpr int defaultWidth = 1100;
    static constexpr int defaultHeight = 720;
    static constexpr int minimumWidth = 860;
    static constexpr int minimumHeight = 580;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    VeltaPalette currentPalette() const;
    void build();
    void showPage();
    void pageChanged();

    RemoteBarViewModel& viewModel_;
    SettingsWindowServices services_;
    bool systemDark_ = false;
    bool highContrast_ = false;
    VeltaPalette palette_;
    SettingsWindowState state_;
    std::unique_ptr<ShortcutRecorder> recorder_;
    std::unique_ptr<SettingsPageContext> context_;
    std::optional<BindingEditTarget> editingSheet_;
    QPointer<SheetOverlay> sheet_;
    SubscriptionSet subscriptions_;
    std::optional<RemoteBarPage> shownPage_;
    // The next page shown comes back from the settings by Escape, with its ease-out.
    bool easeNextPage_ = false;

    QWidget* content_ = nullptr;
    SettingsIconRail* rail_ = nullptr;
    QStackedLayout* pages_ = nullptr;
    SettingsOverviewPage* overview_ = nullptr;
    SettingsMappingsPage* mappings_ = nullptr;
    SettingsDiagnosticsPage* diagnostics_ = nullptr;
    SettingsPreferencesPage* preferences_ = nullptr;
};

} // namespace tovaro
