/*
 * Implements the floating quick editor for one remote button or button group: a header with the
 * button's symbol and name, a segment control when the group has two or more codes, a press row
 * and a long-press row, and a footer. Every edit goes through `viewModel_.updateBinding`, and the
 * sheet never keeps its own copy of the binding. Instead, `refresh` rebuilds all visible state
 * from the current config, and it runs on each config change and each change of recording target.
 * Recording goes through an optional `ShortcutRecorder`, while custom actions open a second sheet
 * on the host window. Closing only calls `onClose`, so the owner decides how the sheet is removed.
 */
#include "ui/qt/KeymapQuickEditorSheet.h"

#include "actions/ShortcutRecorder.h"
#include "model/RemoteButtonCatalog.h"
#include "ui/RemoteBarViewModel.h"
#include "ui/kit/VeltaFont.h"
#include "ui/kit/VeltaGlassButton.h"
#include "ui/kit/VeltaIconButton.h"
#include "ui/kit/VeltaPrimaryPillButton.h"
#include "ui/kit/VeltaSegmentedControl.h"
#include "ui/kit/VeltaSurfaces.h"
#include "ui/qt/CustomActionEditorSheet.h"
#include "ui/qt/KeymapGuideLogic.h"
#include "ui/qt/KeymapGuideTexts.h"
#include "ui/qt/PopoverLabel.h"
#include "ui/qt/PopoverText.h"
#include "ui/qt/SettingsWidgets.h"
#include "ui/qt/SheetOverlay.h"
#include "ui/qt/VeltaActionPickerMenu.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace tovaro {

namespace texts = keymapGuideTexts;

// Builds the whole widget tree once; later changes only update existing widgets through `refresh`,
// `selectCode` and the row pointers stored by `makeRow`.
KeymapQuickEditorSheet::KeymapQuickEditorSheet(RemoteBarViewModel& viewModel, const VeltaPalette& palette,
    KeymapEditGroup group, ActionEditingServices services, QWidget* parent)
    : QWidget(parent)
    , viewModel_(viewModel)
    , palette_(palette)
    , group_(std::move(group))
    , services_(std::move(services))
    , selectedCode_(firstCode(group_))
{
    setObjectName("quickEditor");
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(sheetWidth);
    // A recorder exists only when both key events and a queue are available. Without it, the
    // record buttons are disabled and `toggleRecording`, `refresh` and `escape` treat the sheet as
    // never recording.
    if (services_.keyEvents && services_.queue) {
        recorder_ = std::make_unique<ShortcutRecorder>(*services_.keyEvents, *services_.queue);
        // Refreshing when the recorder's target changes keeps each row's "recording" title and
        // highlight in step with the recorder, including when recording ends on its own.
        recorder_->onTargetIDChanged = [this](const std::optional<std::string>&) { refresh(); };
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    // Starts with an empty symbol; the first `refresh` sets the real one.
    auto* tile = new SymbolTile(palette, "", 36, 18);
    tile->setTint(palette.text);
    symbolBox_ = tile;
    header->addWidget(tile);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    title_ = new PopoverLabel(veltaFont(15, QFont::DemiBold), palette.text);
    title_->setObjectName("bindingLabel");
    caption_ = new PopoverLabel(veltaMonoFont(11), palette.inkMuted);
    caption_->setObjectName("bindingCode");
    names->addWidget(title_);
    names->addWidget(caption_);
    header->addLayout(names, 1);
    VeltaIconButtonOptions closeOptions;
    closeOptions.size = 28;
    closeOptions.iconSize = 12;
    auto* close = new VeltaIconButton(palette, "xmark", qtText(texts::close), closeOptions);
    close->setObjectName("closeButton");
    connect(close, &QAbstractButton::clicked, this, [this] { this->close(); });
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    // Single-code groups get no segment control, so `segments_` stays unset for them and
    // `selectCode` checks it before use.
    if (group_.codes.size() >= 2) {
        std::vector<VeltaSegmentedOption> options;
        for (const auto& code : group_.codes) options.push_back({qtText(code), qtText(segmentTitle(code))});
        segments_ = new VeltaSegmentedControl(palette, std::move(options));
        segments_->setObjectName("codeSegments");
        segments_->setSelection(qtText(selectedCode_));
        segments_->onSelect = [this](const QString& code) { selectCode(code.toStdString()); };
        column->addWidget(segments_);
    }

    auto* card = new VeltaCardSurface(palette, VeltaCardSurface::Kind::card, 13);
    card->setElevated(false);
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(0);
    // The flags must be set before `makeRow`, which reads them for object names and captures them
    // in every row callback.
    press_.isLongPress = false;
    longPress_.isLongPress = true;
    rows->addWidget(makeRow(press_));
    rows->addWidget(new Hairline(palette, 14));
    rows->addWidget(makeRow(longPress_));
    column->addWidget(card);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(8);
    VeltaGlassButtonOptions jumpOptions;
    jumpOptions.systemImage = "list.bullet";
    jumpOptions.height = 30;
    auto* jump = new VeltaGlassButton(palette, qtText(texts::jumpToList), jumpOptions);
    jump->setObjectName("jumpToList");
    // Recording stops first so a pending capture cannot write into the binding after the user has
    // moved to the mappings page.
    connect(jump, &QAbstractButton::clicked, this, [this] {
        if (recorder_) recorder_->stop();
        if (onJumpToList) onJumpToList(selectedCode_);
    });
    footer->addWidget(jump);
    footer->addStretch(1);
    VeltaPrimaryPillButtonOptions doneOptions;
    doneOptions.height = 30;
    doneOptions.padX = 16;
    auto* done = new VeltaPrimaryPillButton(palette, qtText(texts::done), doneOptions);
    done->setObjectName("doneButton");
    connect(done, &QAbstractButton::clicked, this, [this] { this->close(); });
    footer->addWidget(done);
    column->addLayout(footer);

    // Any config change, including the sheet's own `updateBinding` calls, re-renders through this
    // subscription; `refresh` below fills the widgets once before any change arrives.
    subscriptions_.add(viewModel_.config.observe([this](const AppConfig&) { refresh(); }));
    refresh();
    // Width is fixed, so this only settles the height after `refresh` has filled in the texts.
    adjustSize();
}

KeymapQuickEditorSheet::~KeymapQuickEditorSheet()
{
    // Subscriptions are cancelled first so a config change during teardown cannot call `refresh`
    // on a half-destroyed sheet.
    subscriptions_.cancelAll();
    if (recorder_) {
        // The callback is cleared before `stop`, so the target change caused by stopping does not
        // call `refresh` during destruction.
        recorder_->onTargetIDChanged = nullptr;
        recorder_->stop();
    }
    if (auto* editor = customEditor()) {
        // The custom editor can outlive this call inside its overlay; clearing its callbacks keeps
        // a late save or cancel from reaching this object before the overlay is dismissed.
        editor->onSave = nullptr;
        editor->onCancel = nullptr;
    }
    if (customOverlay_) customOverlay_->dismiss();
}

// Builds one action row and stores its subtitle, picker, record and test widgets in `row`, so
// `refresh` can update them later without looking them up.
QWidget* KeymapQuickEditorSheet::makeRow(EditorRow& row)
{
    auto* widget = new QWidget;
    widget->setObjectName(row.isLongPress ? "longPressRow" : "pressRow");
    auto* line = new QHBoxLayout(widget);
    line->setContentsMargins(14, 10, 14, 10);
    line->setSpacing(8);
    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    auto* title = new PopoverLabel(veltaFont(12.5, QFont::DemiBold), palette_.text);
    title->setText(qtText(row.isLongPress ? texts::longPressRow : texts::pressRow));
    row.subtitle = new PopoverLabel(veltaFont(10.5), palette_.inkMuted);
    names->addWidget(title);
    names->addWidget(row.subtitle);
    auto* nameBox = new QWidget;
    nameBox->setFixedWidth(66);
    nameBox->setLayout(names);
    names->setContentsMargins(0, 0, 0, 0);
    line->addWidget(nameBox);

    row.picker = new VeltaActionPickerMenu(palette_, services_.flavour);
    row.picker->setObjectName(row.isLongPress ? "longPressPicker" : "pressPicker");
    // The flag is copied so the closures below depend only on which row they belong to, not on
    // `row` itself.
    bool isLongPress = row.isLongPress;
    row.picker->onStartRecord = [this, isLongPress] { toggleRecording(isLongPress); };
    row.picker->onOpenCustom = [this, isLongPress] { openCustom(isLongPress); };
    row.picker->onSelectPreset = [this, isLongPress](const MappedAction& action) { store(isLongPress, action); };
    line->addWidget(row.picker, 1);

    VeltaGlassButtonOptions recordOptions;
    recordOptions.height = 28;
    recordOptions.padX = 10;
    recordOptions.fontSize = 11.5;
    row.record = new VeltaGlassButton(palette_, qtText(texts::record), recordOptions);
    row.record->setObjectName(row.isLongPress ? "longPressRecord" : "pressRecord");
    row.record->setEnabled(recorder_ != nullptr);
    connect(row.record, &QAbstractButton::clicked, this, [this, isLongPress] { toggleRecording(isLongPress); });
    line->addWidget(row.record);

    VeltaIconButtonOptions testOptions;
    testOptions.size = 28;
    testOptions.iconSize = 9.5;
    testOptions.bordered = true;
    row.test = new VeltaIconButton(palette_, "play.fill", qtText(texts::test), testOptions);
    row.test->setObjectName(row.isLongPress ? "longPressTest" : "pressTest");
    connect(row.test, &QAbstractButton::clicked, this, [this, isLongPress] {
        // The action under test is read from the config at click time, so it reflects edits made
        // since the last refresh.
        MappedAction action = editedAction(currentBinding(), isLongPress);
        if (viewModel_.onTestAction) viewModel_.onTestAction(action);
    });
    line->addWidget(row.test);
    return widget;
}

ButtonBinding KeymapQuickEditorSheet::currentBinding() const
{
    // Reads fresh from the config on every call rather than caching, so callers always build on
    // the latest binding for `selectedCode_`.
    return quickEditorBinding(viewModel_.config.get(), selectedCode_);
}

void KeymapQuickEditorSheet::refresh()
{
    ButtonBinding binding = currentBinding();
    static_cast<SymbolTile*>(symbolBox_)->setSymbol(binding.symbol);
    title_->setText(qtText(binding.label));
    caption_->setText(
        qtText(selectedCode_ == RemoteButtonCatalog::voiceCode ? std::string(texts::voiceCaption) : selectedCode_));
    press_.subtitle->setText(qtText(texts::pressSubtitle));
    longPress_.subtitle->setText(qtText(longPressSubtitle(viewModel_.config->longPressMs)));
    // At most one target is active, so the comparison below marks at most one row as recording.
    // For example, recording the long press of the selected code matches only `longPress_`.
    const std::optional<std::string> target = recorder_ ? recorder_->targetID() : std::nullopt;
    for (EditorRow* row : {&press_, &longPress_}) {
        bool recording = target == guideRecorderTarget(selectedCode_, row->isLongPress);
        row->picker->setBinding(binding, row->isLongPress);
        row->picker->setRecording(recording);
        row->record->setTitle(qtText(recording ? texts::recording : texts::record));
        row->record->setHighlighted(recording);
        // A row whose action kind is `none` cannot be tested.
        row->test->setEnabled(editedAction(binding, row->isLongPress).kind != ActionKind::none);
    }
}

void KeymapQuickEditorSheet::selectCode(const std::string& code)
{
    // Reselecting the current code does nothing, which keeps a segment click on the active code
    // from stopping a recording.
    if (code == selectedCode_) return;
    // Recording is tied to the previously selected code, so it is stopped before the selection
    // moves.
    if (recorder_) recorder_->stop();
    selectedCode_ = code;
    if (segments_) segments_->setSelection(qtText(code));
    refresh();
}

void KeymapQuickEditorSheet::store(bool isLongPress, const MappedAction& action)
{
    // Merges the action into the binding as it is now in the config, so the other half of the
    // binding is kept unchanged.
    viewModel_.updateBinding(withAction(currentBinding(), isLongPress, action));
}

void KeymapQuickEditorSheet::toggleRecording(bool isLongPress)
{
    if (!recorder_) return;
    // The code is copied so a recording finished after the selection changes still lands on the
    // code it started for. The callback re-reads the config at completion, so edits made in the
    // meantime are kept.
    std::string code = selectedCode_;
    recorder_->toggle(guideRecorderTarget(code, isLongPress), [this, code, isLongPress](const MappedAction& action) {
        viewModel_.updateBinding(withAction(quickEditorBinding(viewModel_.config.get(), code), isLongPress, action));
    });
}

void KeymapQuickEditorSheet::openCustom(bool isLongPress)
{
    // Any recording is stopped so it cannot write into the binding while the custom editor is
    // open.
    if (recorder_) recorder_->stop();
    ButtonBinding binding = currentBinding();
    // Saving writes into the binding captured here, not into `currentBinding()` at save time, so
    // later segment changes do not redirect the result.
    customTarget_ = BindingEditTarget(binding, isLongPress);
    auto* editor = new CustomActionEditorSheet(palette_, qtText(editorTitle(binding, isLongPress)),
        editedAction(binding, isLongPress), services_.flavour, services_.chooseApplication);
    editor->onSave = [this](const MappedAction& action) {
        // After `closeCustom` has reset the target, a late save is ignored.
        if (!customTarget_) return;
        BindingEditTarget target = *customTarget_;
        viewModel_.updateBinding(withAction(target.binding, target.isLongPress, action));
        closeCustom();
    };
    editor->onCancel = [this] { closeCustom(); };
    // The overlay is presented on the top-level window, so it covers the whole window rather than
    // just this sheet.
    QWidget* host = window();
    customOverlay_ = SheetOverlay::present(host, editor, palette_);
    customOverlay_->onEscape = [this] { closeCustom(); };
}

void KeymapQuickEditorSheet::closeCustom()
{
    // The target is reset before dismissing so any save arriving during dismissal is dropped by
    // the guard in `onSave`.
    customTarget_.reset();
    if (customOverlay_) customOverlay_->dismiss();
    customOverlay_ = nullptr;
    // Focus returns to the sheet so the next Escape reaches `keyPressEvent` here.
    setFocus();
}

CustomActionEditorSheet* KeymapQuickEditorSheet::customEditor() const
{
    // The cast holds because the only sheet presented on `customOverlay_` is the
    // `CustomActionEditorSheet` created in `openCustom`.
    return customOverlay_ ? static_cast<CustomActionEditorSheet*>(customOverlay_->sheet()) : nullptr;
}

void KeymapQuickEditorSheet::escape()
{
    // Escape works in two stages: while recording, the first press only cancels recording, and a
    // second press closes the sheet.
    if (recorder_ && recorder_->targetID()) {
        recorder_->stop();
        return;
    }
    close();
}

void KeymapQuickEditorSheet::close()
{
    // This hides `QWidget::close`: it never closes the widget itself. It stops recording and
    // leaves removal to `onClose`, so nothing happens if `onClose` is unset.
    if (recorder_) recorder_->stop();
    if (onClose) onClose();
}

void KeymapQuickEditorSheet::keyPressEvent(QKeyEvent* event)
{
    // Escape is handled here; every other key goes to the base class.
    if (event->key() == Qt::Key_Escape) {
        escape();
        return;
    }
    QWidget::keyPressEvent(event);
}

void KeymapQuickEditorSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The background is translucent, so the rounded sheet surface is painted by hand to fill the
    // whole widget rectangle.
    SheetOverlay::paintSheetSurface(painter, QRectF(rect()), palette_);
}

} // namespace tovaro
