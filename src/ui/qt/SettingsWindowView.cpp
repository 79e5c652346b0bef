/*
 * Builds the settings window's content: an icon rail next to a stacked layout of four pages, all
 * sharing one SettingsPageContext that bundles the view model, palette, window state, recorder,
 * services and two callbacks. The constructor wires the Ctrl shortcuts, builds the widgets and
 * subscribes to every view-model change with refresh. refresh rebuilds all widgets when the dark
 * or high-contrast setting changes, switches the stacked page when the active page differs from
 * the one shown, and then refreshes only the rail and the active page. The custom-action editor is
 * shown in a SheetOverlay; editingSheet_ keeps its target so that onSave knows which binding to
 * change and a rebuild can reopen the sheet.
 */
#include "ui/qt/SettingsWindowView.h"

#include "actions/ShortcutRecorder.h"
#include "platform/FilePanels.h"
#include "ui/RemoteBarViewModel.h"
#include "ui/kit/VeltaAuroraBackground.h"
#include "ui/kit/VeltaDropdownCoordinator.h"
#include "ui/kit/VeltaMotion.h"
#include "ui/kit/VeltaTextField.h"
#include "ui/kit/WindowDragArea.h"
#include "ui/qt/CustomActionEditorSheet.h"
#include "ui/qt/PopoverText.h"
#include "ui/qt/SettingsDiagnosticsPage.h"
#include "ui/qt/SettingsIconRail.h"
#include "ui/qt/SettingsMappingsPage.h"
#include "ui/qt/SettingsOverviewPage.h"
#include "ui/qt/SettingsPreferencesPage.h"
#include "ui/qt/SheetOverlay.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QShortcut>
#include <QStackedLayout>

#include <utility>

namespace tovaro {

// The FilePanels pointer is captured by value. chooseApplication returns nullopt when no panels
// were supplied, and it relies on the panels outliving the returned services.
ActionEditingServices SettingsPageContext::editingServices() const
{
    ActionEditingServices editing;
    editing.keyEvents = services.keyEvents;
    editing.queue = services.queue;
    editing.flavour = services.flavour;
    FilePanels* panels = services.filePanels;
    editing.chooseApplication
        = [panels]() -> std::optional<std::string> { return panels ? panels->chooseApplication() : std::nullopt; };
    return editing;
}

SettingsWindowView::SettingsWindowView(RemoteBarViewModel& viewModel, SettingsWindowServices services, QWidget* parent)
    : QWidget(parent)
    , viewModel_(viewModel)
    , services_(services)
    , palette_(currentPalette())
{
    setObjectName("settingsWindowView");
    setMinimumSize(minimumWidth, minimumHeight);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The recorder exists only when both key events and a queue were supplied; otherwise recorder_
    // stays null, and every use below checks it first.
    if (services_.keyEvents && services_.queue) {
        recorder_ = std::make_unique<ShortcutRecorder>(*services_.keyEvents, *services_.queue);
        recorder_->onTargetIDChanged = [this](const std::optional<std::string>&) { refresh(); };
    }

    const std::pair<QKeySequence, RemoteBarPage> shortcuts[]
        = {{QKeySequence(Qt::CTRL | Qt::Key_1), RemoteBarPage::overview},
            {QKeySequence(Qt::CTRL | Qt::Key_2), RemoteBarPage::mappings},
            {QKeySequence(Qt::CTRL | Qt::Key_3), RemoteBarPage::diagnostics},
            {QKeySequence(Qt::CTRL | Qt::Key_Comma), RemoteBarPage::settings}};
    for (const auto& entry : shortcuts) {
        const RemoteBarPage page = entry.second;
        auto* shortcut = new QShortcut(entry.first, this);
        // Limits the shortcuts to times when focus is inside this view or its children, so another
        // window's Ctrl+1 does not navigate here.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, page] { viewModel_.navigate(page); });
    }

    // Builds before subscribing, because refresh dereferences rail_ and the page pointers that
    // build creates.
    build();
    viewModel_.observeAll(subscriptions_, [this] { refresh(); });
}

SettingsWindowView::~SettingsWindowView()
{
    // Cancels the subscriptions first so no refresh runs while members are torn down. The
    // callbacks are then cleared because they capture this.
    subscriptions_.cancelAll();
    if (recorder_) {
        recorder_->onTargetIDChanged = nullptr;
        recorder_->stop();
    }
    if (auto* editor = customEditor()) {
        editor->onSave = nullptr;
        editor->onCancel = nullptr;
    }
    if (sheet_) sheet_->dismiss();
}

VeltaPalette SettingsWindowView::currentPalette() const
{
    return VeltaPalette(isEffectivelyDark(viewModel_.appearanceMode.get(), systemDark_), highContrast_);
}

// refresh compares the resulting palette with the current one and rebuilds every control only if
// dark or high contrast actually changed.
void SettingsWindowView::setEnvironment(bool systemDark, bool highContrast)
{
    systemDark_ = systemDark;
    highContrast_ = highContrast;
    refresh();
}

void SettingsWindowView::build()
{
    // The old content is hidden and deleted later, not at once. build can run from refresh, which
    // pages may reach through the context callback while one of their own widgets is still
    // handling an event.
    if (content_) {
        layout()->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
    }
    // A fresh context is made for every build, while state_ and recorder_ are view members, so
    // filters, queries and the recorder survive an appearance change.
    context_ = std::make_unique<SettingsPageContext>(SettingsPageContext{viewModel_, palette_, state_, recorder_.get(),
        services_, [this](BindingEditTarget target) { openCustomEditor(std::move(target)); }, [this] { refresh(); }});

    content_ = new QWidget(this);
    auto* row = new QHBoxLayout(content_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    rail_ = new SettingsIconRail(*context_, content_);
    row->addWidget(rail_);

    auto* pageArea = new QWidget;
    pageArea->setObjectName("pageArea");
    pages_ = new QStackedLayout(pageArea);
    overview_ = new SettingsOverviewPage(*context_);
    mappings_ = new SettingsMappingsPage(*context_);
    diagnostics_ = new SettingsDiagnosticsPage(*context_);
    preferences_ = new SettingsPreferencesPage(*context_);
    pages_->addWidget(overview_);
    pages_->addWidget(mappings_);
    pages_->addWidget(diagnostics_);
    pages_->addWidget(preferences_);
    row->addWidget(pageArea, 1);
    layout()->addWidget(content_);

    // The window moves by its background, as by a title bar; the pages' controls lie above.
    auto* drag = new WindowDragArea(pageArea);
    drag->setObjectName("titleBandDrag");
    drag->lower();
    // Its 4000-pixel width covers any page width without following resizes. lower() keeps the band
    // beneath the pages' own controls, so only clicks on the bare background reach it.
    drag->setGeometry(0, 0, 4000, 12);
    // Forgetting the shown page makes showPage select a widget in the new stack; otherwise the new
    // layout would keep showing its first page.
    shownPage_.reset();
    showPage();
    update();

    if (editingSheet_) {
        // The open sheet is shown again in the new colours.
        BindingEditTarget target = *editingSheet_;
        closeCustomEditor();
        openCustomEditor(std::move(target));
    }
}

void SettingsWindowView::showPage()
{
    RemoteBarPage page = viewModel_.activePage.get();
    QWidget* widget = nullptr;
    switch (page) {
    case RemoteBarPage::overview:
        widget = overview_;
        break;
    case RemoteBarPage::mappings:
        widget = mappings_;
        break;
    case RemoteBarPage::diagnostics:
        widget = diagnostics_;
        break;
    case RemoteBarPage::settings:
        widget = preferences_;
        break;
    }
    if (shownPage_ != page) {
        shownPage_ = page;
        pages_->setCurrentWidget(widget);
        // std::exchange reads the flag and clears it in one step, so at most one page change gets
        // the fade. With reduced motion the flag is still cleared.
        if (std::exchange(easeNextPage_, false) && !VeltaMotion::reduceMotion()) {
            // The way back from the settings: the page before fades in with an ease-out of 0.16 s.
            auto* fade = new QGraphicsOpacityEffect(widget);
            widget->setGraphicsEffect(fade);
            auto* animation = new QPropertyAnimation(fade, "opacity", widget);
            animation->setDuration(160);
            animation->setEasingCurve(QEasingCurve::OutCubic);
            animation->setStartValue(0.0);
            animation->setEndValue(1.0);
            // Removing the effect deletes it (Qt deletes a replaced graphics effect), so the
            // finished page paints without an opacity layer. The animation, parented to the
            // widget, deletes itself when stopped.
            connect(animation, &QAbstractAnimation::finished, widget, [widget] { widget->setGraphicsEffect(nullptr); });
            animation->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }
}

void SettingsWindowView::pageChanged()
{
    // Stops any recording and closes an open dropdown so neither stays attached to the page being
    // left.
    if (recorder_) recorder_->stop();
    VeltaDropdownCoordinator::shared().dismiss();
}

void SettingsWindowView::refresh()
{
    VeltaPalette palette = currentPalette();
    // Only dark and high contrast are compared; other palette differences never trigger a rebuild.
    if (palette.dark != palette_.dark || palette.highContrast != palette_.highContrast) {
        // A new appearance: every control is made again in the new colours; the state stays.
        palette_ = palette;
        build();
    }
    // After a rebuild, showPage has already set shownPage_ to the active page, so pageChanged does
    // not run for that refresh.
    if (shownPage_ != viewModel_.activePage.get()) {
        pageChanged();
        showPage();
    }
    rail_->refresh();
    // Only the visible page is refreshed. A hidden page catches up when it becomes active, because
    // this switch runs after showPage.
    switch (viewModel_.activePage.get()) {
    case RemoteBarPage::overview:
        overview_->refresh();
        break;
    case RemoteBarPage::mappings:
        mappings_->refresh();
        break;
    case RemoteBarPage::diagnostics:
        diagnostics_->refresh();
        break;
    case RemoteBarPage::settings:
        preferences_->refresh();
        break;
    }
    update();
}

void SettingsWindowView::openCustomEditor(BindingEditTarget target)
{
    // Any sheet already open is dismissed first, so at most one editor is shown; a running
    // recording is stopped as well.
    if (sheet_) sheet_->dismiss();
    if (recorder_) recorder_->stop();
    editingSheet_ = target;
    const ButtonBinding& binding = target.binding;
    auto* editor = new CustomActionEditorSheet(palette_, qtText(editorTitle(binding, target.isLongPress)),
        editedAction(binding, target.isLongPress), services_.flavour, context_->editingServices().chooseApplication);
    editor->onSave = [this](const MappedAction& action) {
        // Reads the target at save time rather than capturing it. Once the sheet is closed,
        // editingSheet_ is empty and a late save does nothing.
        if (!editingSheet_) return;
        BindingEditTarget edited = *editingSheet_;
        viewModel_.updateBinding(withAction(edited.binding, edited.isLongPress, action));
        closeCustomEditor();
    };
    editor->onCancel = [this] { closeCustomEditor(); };
    sheet_ = SheetOverlay::present(this, editor, palette_);
    sheet_->onEscape = [this] { closeCustomEditor(); };
}

void SettingsWindowView::closeCustomEditor()
{
    // The target is cleared before dismissing, then focus returns to this view so Escape and "/"
    // reach keyPressEvent again.
    editingSheet_.reset();
    if (sheet_) sheet_->dismiss();
    sheet_ = nullptr;
    setFocus();
}

CustomActionEditorSheet* SettingsWindowView::customEditor() const
{
    // The cast holds because openCustomEditor is the only place sheet_ is set, always with a
    // CustomActionEditorSheet.
    return sheet_ ? static_cast<CustomActionEditorSheet*>(sheet_->sheet()) : nullptr;
}

void SettingsWindowView::escape()
{
    // An active recording takes Escape first; only with no recording does Escape leave the
    // settings page.
    if (recorder_ && recorder_->targetID()) {
        recorder_->stop();
        return;
    }
    if (viewModel_.activePage.get() != RemoteBarPage::settings) return;
    easeNextPage_ = true;
    viewModel_.returnFromSettings();
    // The flag is reset after the call, so it cannot linger if returnFromSettings does not change
    // the page at once.
    easeNextPage_ = false;
}

void SettingsWindowView::focusSearch()
{
    switch (viewModel_.activePage.get()) {
    case RemoteBarPage::mappings:
        mappings_->searchField()->focusField();
        break;
    case RemoteBarPage::settings:
        preferences_->searchField()->focusField();
        break;
    default:
        break;
    }
}

void SettingsWindowView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        escape();
        return;
    }
    // The keypad flag is masked out so the keypad "/" counts as plain, while Shift+/ or Ctrl+/ do
    // not.
    bool plain = (event->modifiers() & ~(Qt::KeypadModifier)) == Qt::NoModifier;
    if (event->key() == Qt::Key_Slash && plain) {
        focusSearch();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SettingsWindowView::hideEvent(QHideEvent* event)
{
    // Hiding the window ends recording and closes dropdowns, the same as changing page.
    if (recorder_) recorder_->stop();
    VeltaDropdownCoordinator::shared().dismiss();
    QWidget::hideEvent(event);
}

void SettingsWindowView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The ambient background covers the whole view, rail included. The area right of the rail is
    // then filled, with a separate colour on the overview page.
    paintVeltaAurora(painter, QRectF(rect()), palette_, true);
    if (rail_) {
        QRectF pages(rail_->width(), 0, width() - rail_->width(), height());
        bool overview = viewModel_.activePage.get() == RemoteBarPage::overview;
        painter.fillRect(pages, overview ? palette_.mainOverviewBg : palette_.mainBg);
    }
}

} // namespace tovaro
