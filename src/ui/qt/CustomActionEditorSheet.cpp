/*
 * The custom action editor sheet. The constructor lays out a header with the title and a close
 * button, a card holding the kind picker, and a footer with cancel and save. buildForm then adds
 * one row under the kind row for the current kind's form, and rebuilds it on every kind change.
 * Every edit writes straight into state_. save builds a MappedAction from state_ for onSave, and
 * the close button, cancel and Escape all go to onCancel. choiceMenu makes each picker (kind,
 * modifier, media, system) from a list of int-coded choices.
 */
#include "ui/qt/CustomActionEditorSheet.h"

#include "ui/kit/VeltaFont.h"
#include "ui/kit/VeltaGlassButton.h"
#include "ui/kit/VeltaIconButton.h"
#include "ui/kit/VeltaPopupMenu.h"
#include "ui/kit/VeltaPrimaryPillButton.h"
#include "ui/kit/VeltaSurfaces.h"
#include "ui/kit/VeltaSwitch.h"
#include "ui/kit/VeltaTextField.h"
#include "ui/qt/ActionEditorTexts.h"
#include "ui/qt/PickerFieldLabel.h"
#include "ui/qt/PopoverLabel.h"
#include "ui/qt/PopoverText.h"
#include "ui/qt/SheetOverlay.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace tovaro {

namespace texts = actionEditorTexts;

namespace {

// Fixed width of the row titles in points, so the fields of the different rows start at the same
// x.
constexpr double labelColumn = 66;

PopoverLabel* rowTitle(const VeltaPalette& palette, std::string_view text)
{
    auto* label = new PopoverLabel(veltaFont(12, QFont::Medium), palette.inkSecondary);
    label->setText(qtText(text));
    label->setFixedWidth(static_cast<int>(labelColumn));
    return label;
}

// Pairs each enum case's label with its value as an int. The choose callbacks cast that int back
// to the enum, so the values must round-trip.
template <typename T> std::vector<std::pair<QString, int>> labelled(std::span<const T> cases)
{
    std::vector<std::pair<QString, int>> out;
    for (T value : cases) out.emplace_back(qtText(label(value)), static_cast<int>(value));
    return out;
}

} // namespace

CustomActionEditorSheet::CustomActionEditorSheet(const VeltaPalette& palette, const QString& title,
    const MappedAction& initial, DesktopFlavour flavour, ApplicationChooser chooseApplication, QWidget* parent)
    : QWidget(parent)
    , palette_(palette)
    , flavour_(flavour)
    , chooseApplication_(std::move(chooseApplication))
    , state_(CustomActionState::from(initial))
{
    setObjectName("customActionEditor");
    setFixedSize(sheetWidth, sheetHeight);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    auto* header = new QHBoxLayout;
    auto* titleLabel = new PopoverLabel(veltaFont(15, QFont::DemiBold), palette.text);
    titleLabel->setObjectName("editorTitle");
    titleLabel->setText(title);
    header->addWidget(titleLabel, 1);
    VeltaIconButtonOptions closeOptions;
    closeOptions.size = 26;
    closeOptions.iconSize = 11.5;
    auto* close = new VeltaIconButton(palette, "xmark", qtText(texts::cancel), closeOptions);
    close->setObjectName("closeButton");
    connect(close, &QAbstractButton::clicked, this, [this] { cancel(); });
    header->addWidget(close);
    column->addLayout(header);

    auto* card = new VeltaCardSurface(palette, VeltaCardSurface::Kind::card, 13);
    card->setElevated(false);
    // Kept so buildForm can remove and add the form row under the kind row.
    cardRows_ = new QVBoxLayout(card);
    cardRows_->setContentsMargins(14, 14, 14, 14);
    cardRows_->setSpacing(12);
    auto* kindRow = new QHBoxLayout;
    kindRow->setSpacing(8);
    kindRow->addWidget(rowTitle(palette, texts::kindPicker));
    auto* kindMenu = choiceMenu(
        "kindPicker",
        [] {
            std::vector<std::pair<QString, int>> out;
            for (ActionKind kind : customEditorKinds())
                out.emplace_back(qtText(displayName(kind)), static_cast<int>(kind));
            return out;
        },
        [this] { return static_cast<int>(state_.kind); },
        [this](int value) { setKind(static_cast<ActionKind>(value)); });
    // The cast holds because choiceMenu always makes its menu's label a PickerFieldLabel.
    kindField_ = static_cast<PickerFieldLabel*>(kindMenu->label());
    kindRow->addWidget(kindMenu, 1);
    cardRows_->addLayout(kindRow);
    column->addWidget(card);
    // The stretch pushes the footer to the bottom of the fixed-height sheet.
    column->addStretch(1);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(8);
    footer->addStretch(1);
    VeltaGlassButtonOptions cancelOptions;
    cancelOptions.height = 30;
    cancelOptions.padX = 14;
    auto* cancelButton = new VeltaGlassButton(palette, qtText(texts::cancel), cancelOptions);
    cancelButton->setObjectName("cancelButton");
    connect(cancelButton, &QAbstractButton::clicked, this, [this] { cancel(); });
    VeltaPrimaryPillButtonOptions saveOptions;
    saveOptions.height = 30;
    saveOptions.padX = 16;
    auto* saveButton = new VeltaPrimaryPillButton(palette, qtText(texts::save), saveOptions);
    saveButton->setObjectName("saveButton");
    connect(saveButton, &QAbstractButton::clicked, this, [this] { save(); });
    footer->addWidget(cancelButton);
    footer->addWidget(saveButton);
    column->addLayout(footer);

    // Called last because buildForm uses both kindField_ and cardRows_.
    buildForm();
}

VeltaPopupMenu* CustomActionEditorSheet::choiceMenu(const QString& objectName,
    std::function<std::vector<std::pair<QString, int>>()> choices, std::function<int()> current,
    std::function<void(int)> choose)
{
    auto* field = new PickerFieldLabel(palette_, 30);
    VeltaPopupMenu::Options options;
    options.style = VeltaDropdownStyle::select;
    options.minWidth = 200;
    auto* menu = new VeltaPopupMenu(palette_, field, nullptr, options);
    menu->setObjectName(objectName);
    // Shows the title whose value equals current(). If no choice matches, the field shows the
    // empty style instead of a stale title.
    auto sync = [field, choices, current] {
        for (const auto& [title, value] : choices())
            if (value == current()) {
                field->setChoice(title, PickerFieldLabel::Style::action);
                return;
            }
        field->setChoice(QString(), PickerFieldLabel::Style::empty);
    };
    // Each entry's id is its value as decimal text, and the entry equal to current() is flagged.
    menu->setEntries([this, choices, current, choose, sync] {
        std::vector<VeltaMenuEntry> entries;
        for (const auto& [title, value] : choices()) {
            // Copies the value so each entry's action keeps its own choice.
            int chosen = value;
            entries.push_back(VeltaMenuEntry::item(
                QString::number(value), title, "",
                [choose, chosen, sync] {
                    choose(chosen);
                    // Re-syncs after choose so the field shows the new title. For the kind picker,
                    // setKind has already set it, so this repeats the same title.
                    sync();
                },
                value == current()));
        }
        return entries;
    });
    // The field mirrors whether the menu is open.
    menu->onOpenChanged = [field](bool open) { field->setOpen(open); };
    sync();
    return menu;
}

void CustomActionEditorSheet::setKind(ActionKind kind)
{
    // Choosing the current kind again keeps the form and its widgets as they are.
    if (kind == state_.kind) return;
    state_.kind = kind;
    kindField_->setChoice(qtText(displayName(kind)), PickerFieldLabel::Style::action);
    // Only the kind changes. The modifier, media, system and payload values in state_ survive the
    // switch and reappear if their form comes back.
    buildForm();
}

void CustomActionEditorSheet::buildForm()
{
    // The old row leaves the layout and is hidden at once, then deleted later, so it vanishes even
    // before its deletion runs.
    if (form_) {
        cardRows_->removeWidget(form_);
        form_->hide();
        form_->deleteLater();
        form_ = nullptr;
    }
    kindField_->setChoice(qtText(displayName(state_.kind)), PickerFieldLabel::Style::action);
    // Cleared before any rebuild, so the choose-application callback, which checks it, never
    // writes to a field of a form that is gone.
    payloadField_ = nullptr;
    CustomActionForm form = customActionForm(state_.kind);
    // The nothing form adds no row, so form_ stays null until the next rebuild.
    if (form == CustomActionForm::nothing) return;

    form_ = new QWidget;
    form_->setObjectName("actionForm");
    auto* row = new QHBoxLayout(form_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    switch (form) {
    case CustomActionForm::modifier:
        row->addWidget(rowTitle(palette_, texts::modifierPicker));
        row->addWidget(choiceMenu(
                           "modifierPicker", [] { return labelled(allCases<ModifierName>()); },
                           [this] { return static_cast<int>(state_.modifier); },
                           [this](int value) { state_.modifier = static_cast<ModifierName>(value); }),
            1);
        break;
    case CustomActionForm::media: {
        row->addWidget(rowTitle(palette_, texts::mediaPicker));
        row->addWidget(choiceMenu(
                           "mediaPicker", [] { return labelled(allCases<MediaAction>()); },
                           [this] { return static_cast<int>(state_.media); },
                           [this](int value) { state_.media = static_cast<MediaAction>(value); }),
            1);
        auto* repeat = new VeltaSwitch(palette_, true);
        repeat->setObjectName("repeatSwitch");
        repeat->setOn(state_.repeatable);
        // The switch writes repeatable into state_ as soon as it is toggled.
        repeat->onToggle = [this](bool on) { state_.repeatable = on; };
        auto* repeatLabel = new PopoverLabel(veltaFont(11.5), palette_.inkSecondary);
        repeatLabel->setText(qtText(texts::repeatSwitch));
        row->addWidget(repeat);
        row->addWidget(repeatLabel);
        break;
    }
    case CustomActionForm::system: {
        row->addWidget(rowTitle(palette_, texts::systemPicker));
        // Copied so the choices lambda owns the flavour the system labels depend on.
        DesktopFlavour flavour = flavour_;
        row->addWidget(choiceMenu(
                           "systemPicker",
                           [flavour] {
                               std::vector<std::pair<QString, int>> out;
                               for (SystemAction action : allCases<SystemAction>())
                                   out.emplace_back(qtText(label(action, flavour)), static_cast<int>(action));
                               return out;
                           },
                           [this] { return static_cast<int>(state_.sysAction); },
                           [this](int value) { state_.sysAction = static_cast<SystemAction>(value); }),
            1);
        break;
    }
    case CustomActionForm::text:
    case CustomActionForm::shell:
    case CustomActionForm::application: {
        VeltaTextField::Options options;
        // Only the shell command is monospaced, and the placeholder follows the form.
        options.monospaced = form == CustomActionForm::shell;
        options.placeholder = qtText(form == CustomActionForm::text ? texts::textPlaceholder
                : form == CustomActionForm::shell                   ? texts::shellPlaceholder
                                                                    : texts::appPlaceholder);
        payloadField_ = new VeltaTextField(palette_, options);
        payloadField_->setObjectName("payloadField");
        // The text, shell and application forms all share state_.payload, so text typed under one
        // of them stays when switching to another.
        payloadField_->setText(qtText(state_.payload));
        payloadField_->onTextChanged = [this](const QString& text) { state_.payload = text.toStdString(); };
        row->addWidget(payloadField_, 1);
        if (form == CustomActionForm::application) {
            VeltaGlassButtonOptions chooseOptions;
            chooseOptions.height = 26;
            chooseOptions.padX = 10;
            chooseOptions.fontSize = 11.5;
            auto* choose = new VeltaGlassButton(palette_, qtText(texts::chooseApp), chooseOptions);
            choose->setObjectName("chooseApplication");
            connect(choose, &QAbstractButton::clicked, this, [this] {
                // Without a chooser the button does nothing.
                if (!chooseApplication_) return;
                // Closing the panel without a choice leaves the field as it was.
                if (auto chosen = chooseApplication_()) {
                    state_.payload = *chosen;
                    // Updates the field only if it still exists; state_ is already set either way.
                    if (payloadField_) payloadField_->setText(qtText(*chosen));
                }
            });
            row->addWidget(choose);
        }
        break;
    }
    // Listed only to cover every case; buildForm returned earlier for this form.
    case CustomActionForm::nothing:
        break;
    }
    cardRows_->addWidget(form_);
}

void CustomActionEditorSheet::save()
{
    // The action is built from state_ only here; nothing reaches the owner before save.
    MappedAction action = state_.build();
    if (onSave) onSave(action);
}

void CustomActionEditorSheet::cancel()
{
    // Only reports; the sheet does not close itself.
    if (onCancel) onCancel();
}

void CustomActionEditorSheet::keyPressEvent(QKeyEvent* event)
{
    // Escape is handled here, and any other key goes to QWidget.
    if (event->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CustomActionEditorSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The sheet has a translucent background, so this painted surface is its only background.
    SheetOverlay::paintSheetSurface(painter, QRectF(rect()), palette_);
}

} // namespace tovaro
