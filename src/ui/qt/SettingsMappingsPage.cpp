/*
 * Builds the mappings page (a header of configuration buttons, a category filter and search field,
 * a notice strip, and a scrolling table of MappingRow widgets, one per binding that passes the
 * filter) and keeps it in step with the view model. The filter and query live in context_.state:
 * their controls write there and call refresh, which reads them back together with the config.
 * refresh recomputes the shown bindings, updates the count, the long-press heading and the notice,
 * then either rebuilds every row or hands fresh bindings to the existing ones. Each row edits its
 * binding through two pickers, whose presets and recordings both end in viewModel.updateBinding.
 * scrollToTarget reveals the row named by state.scrollTargetCode once per change of that target.
 */
#include "ui/qt/SettingsMappingsPage.h"

#include "ui/qt/ConfirmingButton.h"

#include "actions/ShortcutRecorder.h"
#include "ui/RemoteBarViewModel.h"
#include "ui/kit/VeltaColor.h"
#include "ui/kit/VeltaFont.h"
#include "ui/kit/VeltaGlassButton.h"
#include "ui/kit/VeltaIconButton.h"
#include "ui/kit/VeltaPopupMenu.h"
#include "ui/kit/VeltaScrollView.h"
#include "ui/kit/VeltaSegmentedControl.h"
#include "ui/kit/VeltaSurfaces.h"
#include "ui/kit/VeltaSymbols.h"
#include "ui/kit/VeltaTextField.h"
#include "ui/qt/KeymapGuideLogic.h"
#include "ui/qt/PopoverLabel.h"
#include "ui/qt/PopoverText.h"
#include "ui/qt/SettingsOverviewPage.h"
#include "ui/qt/SettingsWidgets.h"
#include "ui/qt/SettingsWindowTexts.h"
#include "ui/qt/VeltaActionPickerMenu.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace tovaro {

namespace texts = settingsTexts;

namespace {

// Puts a newline between entries and none after the last, so {"a", "b"} gives "a\nb" and an empty
// vector gives an empty string.
std::string joinedLines(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines) out += (out.empty() ? "" : "\n") + line;
    return out;
}

// Forms the id the recorder knows one half of a binding by: code "ok" gives "ok-press" or
// "ok-long". refresh compares recorder->targetID() against it to mark the recording picker, and
// record passes it to toggle.
std::string recorderTarget(const std::string& code, bool isLongPress)
{
    return code + (isLongPress ? "-long" : "-press");
}

// The fixed size policy keeps each button at its hint, so the header's stretch, not the buttons,
// takes the spare width.
VeltaGlassButton* headerButton(const VeltaPalette& palette, std::string_view title, bool destructive = false)
{
    VeltaGlassButtonOptions options;
    options.height = 30;
    options.destructive = destructive;
    auto* button = new VeltaGlassButton(palette, qtText(title), options);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

// The strip shown while a permission is missing.
class NoticeStrip : public QWidget {
public:
    explicit NoticeStrip(const VeltaPalette& palette)
        : palette_(palette)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps the hairline stroke inside the widget's rect rather than
        // clipped at its edges.
        QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(area, 11, 11);
        painter.fillPath(shape, veltaOpacity(palette_.warningBg, palette_.dark ? 0.9 : 0.8));
        painter.setPen(QPen(veltaOpacity(palette_.warning, 0.35), palette_.hairline()));
        painter.drawPath(shape);
        // The shield is centred vertically at x 12; with the page's fixed height of 38 it starts
        // at (38 - 15) / 2 = 11.5. The page's 36 px left layout margin keeps the text clear of it.
        paintVeltaSymbol(painter, "shield", QRectF(12, (height() - 15) / 2.0, 15, 15), palette_.warning);
    }

private:
    VeltaPalette palette_;
};

} // namespace

// --- Row ---------------------------------------------------------------------------------------

MappingRow::MappingRow(SettingsPageContext& context, const ButtonBinding& binding, QWidget* parent)
    : QWidget(parent)
    , context_(context)
    , binding_(binding)
{
    // Each row is named after its code, e.g. "row-ok".
    setObjectName(qtText("row-" + binding.code));
    const VeltaPalette& p = context.palette;
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(12, 7, 12, 7);
    line->setSpacing(12);

    auto* key = new QWidget;
    // 210 - 12 = 198 px; the page gives its key heading the same width so headings and rows line
    // up.
    key->setFixedWidth(keyColumn - 12);
    auto* keyRow = new QHBoxLayout(key);
    keyRow->setContentsMargins(0, 0, 0, 0);
    keyRow->setSpacing(9);
    tile_ = new SymbolTile(p, binding.symbol, 30, 16);
    keyRow->addWidget(tile_);
    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    label_ = new PopoverLabel(veltaFont(12.5, QFont::DemiBold), p.text);
    label_->setObjectName("bindingLabel");
    caption_ = new PopoverLabel(veltaMonoFont(10), p.inkMuted);
    caption_->setObjectName("bindingCode");
    names->addWidget(label_);
    names->addWidget(caption_);
    keyRow->addLayout(names, 1);
    line->addWidget(key);

    press_ = new VeltaActionPickerMenu(p, context.services.flavour);
    press_->setObjectName("pressPicker");
    longPress_ = new VeltaActionPickerMenu(p, context.services.flavour);
    longPress_->setObjectName("longPressPicker");
    // Both pickers get identical wiring that differs only in isLongPress, and each takes stretch
    // 1, so the two share equally the width left by the fixed key and operations columns.
    for (bool isLongPress : {false, true}) {
        VeltaActionPickerMenu* picker = isLongPress ? longPress_ : press_;
        picker->onStartRecord = [this, isLongPress] { record(isLongPress); };
        // binding_ is read through this when the picker asks, so the editor receives the binding
        // as last set by setBinding, not the one passed to the constructor.
        picker->onOpenCustom = [this, isLongPress] {
            if (context_.openCustomEditor) context_.openCustomEditor(BindingEditTarget(binding_, isLongPress));
        };
        picker->onSelectPreset = [this, isLongPress](const MappedAction& action) { store(isLongPress, action); };
        line->addWidget(picker, 1);
    }

    auto* operations = new QWidget;
    operations->setFixedWidth(operationsColumn);
    auto* opsRow = new QHBoxLayout(operations);
    opsRow->setContentsMargins(0, 0, 0, 0);
    VeltaIconButtonOptions testOptions;
    testOptions.size = 28;
    testOptions.iconSize = 10;
    testOptions.bordered = true;
    auto* test = new VeltaIconButton(p, std::string(texts::playSymbol), qtText(texts::testPress), testOptions);
    test->setObjectName("testButton");
    test_ = test;
    // Only the press half is tested; the long-press action has no test button.
    connect(test_, &QAbstractButton::clicked, this, [this] {
        if (context_.viewModel.onTestAction) context_.viewModel.onTestAction(binding_.press);
    });
    opsRow->addWidget(test_);
    opsRow->addStretch(1);
    line->addWidget(operations);
    // Fills labels, pickers and highlight once every child exists.
    refresh();
}

void MappingRow::setBinding(const ButtonBinding& binding)
{
    binding_ = binding;
    refresh();
}

void MappingRow::refresh()
{
    tile_->setSymbol(binding_.symbol);
    label_->setText(qtText(binding_.label));
    caption_->setText(qtText(codeCaption(binding_.code)));
    // With no recorder, or nothing recording, target is nullopt and neither comparison below
    // matches, so neither picker shows recording.
    auto target = context_.recorder ? context_.recorder->targetID() : std::nullopt;
    press_->setBinding(binding_, false);
    press_->setRecording(target == recorderTarget(binding_.code, false));
    longPress_->setBinding(binding_, true);
    longPress_->setRecording(target == recorderTarget(binding_.code, true));
    // The row is highlighted while its code equals the view model's last active code.
    bool highlighted = context_.viewModel.lastActiveCode.get() == binding_.code;
    // Tint and repaint change only when the state flips, and paintEvent draws the background only
    // while highlighted_ is true.
    if (highlighted != highlighted_) {
        highlighted_ = highlighted;
        tile_->setTint(highlighted ? context_.palette.accentSoftFg : context_.palette.inkSecondary);
        update();
    }
}

void MappingRow::record(bool isLongPress)
{
    // Without a recorder the pickers' record request does nothing.
    if (!context_.recorder) return;
    RemoteBarViewModel* vm = &context_.viewModel;
    // The callback captures the view model and a copy of the binding but not this, so it does not
    // depend on the row still existing when the key arrives.
    ButtonBinding shown = binding_;
    context_.recorder->toggle(
        recorderTarget(shown.code, isLongPress), [vm, shown, isLongPress](const MappedAction& action) {
            // The binding as it is when the key arrives, with the captured action in its half.
            const ButtonBinding* current = bindingFor(vm->config.get(), shown.code);
            // If the code is no longer in the config, the copy taken when recording began is used
            // instead.
            vm->updateBinding(withAction(current ? *current : shown, isLongPress, action));
        });
}

void MappingRow::store(bool isLongPress, const MappedAction& action)
{
    // Only the view model is changed here; the row's own binding_ is replaced when setBinding is
    // called.
    context_.viewModel.updateBinding(withAction(binding_, isLongPress, action));
}

void MappingRow::paintEvent(QPaintEvent*)
{
    if (!highlighted_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The background is inset 4 px on each side and 1 px top and bottom with 10 px corners, so
    // adjacent highlighted rows would not touch.
    shape.addRoundedRect(QRectF(rect()).adjusted(4, 1, -4, -1), 10, 10);
    painter.fillPath(shape, veltaOpacity(context_.palette.accentSoft, 0.9));
    painter.setPen(QPen(veltaOpacity(context_.palette.accent, 0.45), context_.palette.hairline()));
    painter.drawPath(shape);
}

// --- Page --------------------------------------------------------------------------------------

SettingsMappingsPage::SettingsMappingsPage(SettingsPageContext& context, QWidget* parent)
    : QWidget(parent)
    , context_(context)
{
    setObjectName("mappingsPage");
    const VeltaPalette& p = context.palette;
    RemoteBarViewModel* vm = &context.viewModel;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 12, 24, 16);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* title = new PopoverLabel(veltaFont(20, QFont::DemiBold), p.text);
    title->setObjectName("pageTitle");
    title->setText(qtText(tovaro::title(RemoteBarPage::mappings)));
    header->addWidget(title);
    count_ = new PopoverLabel(veltaFont(12, QFont::Medium), p.inkMuted);
    count_->setObjectName("mappingCount");
    header->addWidget(count_, 0, Qt::AlignBottom);
    header->addStretch(1);
    // Each entry pairs a label with one name used both as the button's objectName and as the
    // callback name raised on the view model.
    const std::pair<std::string_view, const char*> buttons[] = {{texts::importButton, "importConfig"},
        {texts::exportButton, "exportConfig"}, {texts::configFolder, "openConfigFile"}};
    for (const auto& [label, callback] : buttons) {
        auto* button = headerButton(p, label);
        button->setObjectName(callback);
        // The lambda keeps its own string copy of the name.
        std::string name = callback;
        connect(button, &QAbstractButton::clicked, this, [vm, name] { raiseSettingsCallback(*vm, name); });
        header->addWidget(button);
    }
    auto* reset = headerButton(p, texts::resetDefaults, true);
    reset->setObjectName("resetDefaults");
    // The reset is handed to requireConfirmation with its question instead of being connected to
    // clicked directly.
    requireConfirmation(
        reset, qtText(texts::resetDefaultsQuestion), [vm] { raiseSettingsCallback(*vm, "resetDefaults"); });
    header->addWidget(reset);
    column->addLayout(header);

    auto* tools = new QHBoxLayout;
    tools->setSpacing(10);
    std::vector<VeltaSegmentedOption> options;
    for (const auto& filter : mappingCategoryFilters()) options.push_back({qtText(filter.value), qtText(filter.title)});
    categories_ = new VeltaSegmentedControl(p, std::move(options), false, true);
    categories_->setObjectName("categoryFilter");
    // Fixing the width at the size hint stops the segmented control from stretching with the tools
    // row.
    categories_->setFixedWidth(categories_->sizeHint().width());
    // The filter, like the search below, writes state first and then refreshes, because refresh
    // reads its inputs from state rather than from the controls.
    categories_->onSelect = [this](const QString& value) {
        context_.state.mappingCategoryFilter = value.toStdString();
        refresh();
    };
    tools->addWidget(categories_);
    VeltaTextField::Options searchOptions;
    searchOptions.systemImage = std::string(texts::searchSymbol);
    searchOptions.placeholder = qtText(texts::searchButtons);
    searchOptions.hintKeycap = qtText(texts::searchKeycap);
    searchOptions.clearButton = true;
    searchOptions.clearSymbol = std::string(texts::clearSymbol);
    searchOptions.height = 28;
    searchOptions.fontSize = 12;
    search_ = new VeltaTextField(p, searchOptions);
    search_->setObjectName("mappingSearch");
    search_->setFixedWidth(116);
    search_->onTextChanged = [this](const QString& text) {
        context_.state.mappingQuery = text.toStdString();
        refresh();
    };
    tools->addWidget(search_);
    tools->addStretch(1);
    tools->addWidget(makeBatchProfilesMenu(context, false));
    column->addLayout(tools);

    auto* notice = new NoticeStrip(p);
    notice->setObjectName("permissionNotice");
    notice->setFixedHeight(38);
    auto* noticeRow = new QHBoxLayout(notice);
    noticeRow->setContentsMargins(36, 4, 6, 4);
    noticeText_ = new PopoverLabel(veltaFont(12, QFont::Medium), p.text);
    noticeText_->setObjectName("noticeText");
    noticeRow->addWidget(noticeText_, 1);
    VeltaGlassButtonOptions goOptions;
    goOptions.trailingImage = std::string(texts::chevronRight);
    goOptions.height = 28;
    auto* go = new VeltaGlassButton(p, qtText(texts::noticeAction), goOptions);
    go->setObjectName("noticeAction");
    go->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The notice is looked up again on click, so the action follows the current notice: configFile
    // opens the config file, undo undoes the last change, and any other notice, or none, navigates
    // to the permissions section.
    connect(go, &QAbstractButton::clicked, this, [vm] {
        const auto notice = mappingsNotice(*vm);
        if (notice && notice->action == MappingsNotice::Action::configFile) {
            if (vm->onOpenConfigFile) vm->onOpenConfigFile();
            return;
        }
        if (notice && notice->action == MappingsNotice::Action::undo) {
            if (vm->onUndoConfigChange) vm->onUndoConfigChange();
            return;
        }
        vm->navigate(RemoteBarPage::settings, RemoteSettingsSection::permissions);
    });
    noticeRow->addWidget(go);
    noticeAction_ = go;
    notice_ = notice;
    column->addWidget(notice_);

    auto* table = new VeltaCardSurface(p, VeltaCardSurface::Kind::card, 14);
    table->setObjectName("mappingTable");
    auto* tableColumn = new QVBoxLayout(table);
    tableColumn->setContentsMargins(0, 6, 0, 6);
    tableColumn->setSpacing(0);
    auto* heading = new QHBoxLayout;
    heading->setContentsMargins(24, 4, 24, 6);
    heading->setSpacing(12);
    auto headingLabel = [&](std::string_view text) {
        auto* label = new PopoverLabel(veltaFont(11, QFont::DemiBold), p.inkMuted);
        label->setText(qtText(text));
        return label;
    };
    auto* keyHeading = headingLabel(texts::columnButton);
    keyHeading->setFixedWidth(MappingRow::keyColumn - 12);
    heading->addWidget(keyHeading);
    heading->addWidget(headingLabel(texts::columnPress), 1);
    // Left empty here; refresh sets it from the config's longPressMs.
    longPressHeader_ = headingLabel("");
    longPressHeader_->setObjectName("longPressHeader");
    heading->addWidget(longPressHeader_, 1);
    auto* opsHeading = headingLabel(texts::columnOperations);
    opsHeading->setFixedWidth(MappingRow::operationsColumn);
    heading->addWidget(opsHeading);
    tableColumn->addLayout(heading);
    tableColumn->addWidget(new Hairline(p, 12));

    scroll_ = new VeltaScrollView(p, {4, 4, 0}, false);
    scroll_->setObjectName("mappingRows");
    rowsHolder_ = new QWidget;
    rows_ = new QVBoxLayout(rowsHolder_);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    // The no-match label and a stretch are the layout's only items until rows are inserted before
    // them.
    empty_ = new PopoverLabel(veltaFont(12.5), p.inkMuted);
    empty_->setObjectName("noMatch");
    empty_->setText(qtText(texts::noMatch));
    rows_->addWidget(empty_, 0, Qt::AlignHCenter);
    rows_->addStretch(1);
    scroll_->setContent(rowsHolder_);
    tableColumn->addWidget(scroll_, 1);
    column->addWidget(table, 1);

    // Controls are restored from state before the first refresh so the page opens with the stored
    // filter and query.
    categories_->setSelection(qtText(context.state.mappingCategoryFilter));
    search_->setText(qtText(context.state.mappingQuery));
    refresh();
}

MappingRow* SettingsMappingsPage::row(const std::string& code) const
{
    auto found = rowByCode_.find(code);
    // nullptr when the code has no shown row, for example when it is filtered out.
    return found == rowByCode_.end() ? nullptr : found->second;
}

std::vector<std::string> SettingsMappingsPage::shownCodes() const
{
    return codes_;
}

QScrollArea* SettingsMappingsPage::table() const
{
    return scroll_;
}

void SettingsMappingsPage::rebuildRows(const std::vector<ButtonBinding>& bindings)
{
    for (auto& [code, row] : rowByCode_) {
        // Every old row is removed and replaced; no row is reused across a rebuild.
        rows_->removeWidget(row);
        row->hide();
        // The row may be the one whose menu is choosing right now: it goes after this turn.
        row->deleteLater();
    }
    rowByCode_.clear();
    codes_.clear();
    int index = 0;
    for (const ButtonBinding& binding : bindings) {
        auto* row = new MappingRow(context_, binding);
        // Inserting at a running index keeps rows in bindings order, ahead of the no-match label
        // and the trailing stretch.
        rows_->insertWidget(index++, row);
        rowByCode_[binding.code] = row;
        codes_.push_back(binding.code);
    }
}

void SettingsMappingsPage::refresh()
{
    const auto& vm = context_.viewModel;
    const auto& state = context_.state;
    std::vector<ButtonBinding> bindings
        = filteredBindings(vm.config.get(), state.mappingCategoryFilter, state.mappingQuery, context_.services.flavour);
    // Shown count against the config's total, e.g. 4 of 20 when the filter narrows the list.
    count_->setText(qtText(mappingCountText(bindings.size(), vm.config->bindings.size())));
    longPressHeader_->setText(qtText(longPressColumnTitle(vm.config->longPressMs)));
    auto notice = mappingsNotice(vm);
    notice_->setVisible(notice.has_value());
    if (notice) {
        noticeText_->setText(qtText(notice->text));
        // The tooltip lists the config problems one per line only for a configFile notice and is
        // cleared for other notices.
        noticeText_->setToolTip(notice->action == MappingsNotice::Action::configFile
                ? qtText(joinedLines(vm.configProblems.get()))
                : QString());
        noticeAction_->setTitle(qtText(notice->action == MappingsNotice::Action::configFile ? texts::noticeConfigAction
                : notice->action == MappingsNotice::Action::undo                            ? texts::noticeUndoAction
                                                                                            : texts::noticeAction));
    }
    categories_->setSelection(qtText(state.mappingCategoryFilter));
    // Only a differing query is written back, so text just typed, which onTextChanged already
    // stored, leaves the field untouched.
    if (search_->text().toStdString() != state.mappingQuery) search_->setText(qtText(state.mappingQuery));

    std::vector<std::string> codes;
    for (const auto& binding : bindings) codes.push_back(binding.code);
    // Rows are rebuilt only when the ordered list of codes changes, e.g. a new filter or query;
    // editing an action keeps the same codes, so existing rows and their pickers are updated in
    // place.
    if (codes != codes_) {
        rebuildRows(bindings);
    } else {
        // operator[] only finds existing entries here, since codes equal codes_ and rowByCode_
        // holds a row for each of them.
        for (const auto& binding : bindings) rowByCode_[binding.code]->setBinding(binding);
    }
    empty_->setVisible(bindings.empty());
    scrollToTarget();
}

void SettingsMappingsPage::scrollToTarget()
{
    const auto& target = context_.state.scrollTargetCode;
    // scrolledTo_ makes each target revealed once rather than on every refresh; a nullopt target
    // is stored too, so the same code set again later is revealed again.
    if (target == scrolledTo_) return;
    scrolledTo_ = target;
    if (!target) return;
    auto reveal = [this, code = *target] {
        // The row is looked up by code each time, so nothing happens if it is not shown; 40 px of
        // margin is kept above and below it.
        if (MappingRow* row = this->row(code)) scroll_->ensureWidgetVisible(row, 0, 40);
    };
    reveal();
    // A page shown just now is laid out on the next turn; the row is revealed again then.
    QTimer::singleShot(0, this, reveal);
}

} // namespace tovaro
