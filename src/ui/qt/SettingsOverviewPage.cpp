/*
 * Builds the overview page as one column: a header row with the page title, the batch-profile
 * menu, the microphone pill and a trailing action menu, then a strip of live status segments, then
 * the keymap guide stage, which takes the remaining height. All widgets are created once in the
 * constructor. refresh() then copies view-model state into them: it updates the mic pill directly
 * and runs each closure that makePulseStrip stored in refreshers_. The two popup menus get
 * entry-building lambdas instead of fixed lists, and those lambdas read the config and the keymap
 * asset availability whenever they are invoked.
 */
#include "ui/qt/SettingsOverviewPage.h"

#include "model/RemoteButtonCatalog.h"
#include "platform/FilePanels.h"
#include "ui/RemoteBarViewModel.h"
#include "ui/kit/VeltaColor.h"
#include "ui/kit/VeltaFont.h"
#include "ui/kit/VeltaGlassButton.h"
#include "ui/kit/VeltaIconButton.h"
#include "ui/kit/VeltaLiveDot.h"
#include "ui/kit/VeltaPopupMenu.h"
#include "ui/kit/VeltaPrimaryPillButton.h"
#include "ui/kit/VeltaSurfaces.h"
#include "ui/qt/KeymapGuideAsset.h"
#include "ui/qt/KeymapGuideStageView.h"
#include "ui/qt/PopoverLabel.h"
#include "ui/qt/PopoverText.h"
#include "ui/qt/SettingsWidgets.h"
#include "ui/qt/SettingsWindowTexts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tovaro {

namespace texts = settingsTexts;

namespace {

// A vertical hairline 26 points high between the strip's segments.
class SegmentDivider : public QWidget {
public:
    explicit SegmentDivider(const VeltaPalette& palette)
        : palette_(palette)
    {
        // One point wide so the line drawn at x = 0.5 fills exactly this width.
        setFixedSize(1, 26);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(QPen(palette_.railSep, palette_.hairline()));
        // The half-point offset centres a one-unit pen on the single pixel column instead of
        // smearing it across two.
        painter.drawLine(QPointF(0.5, 0), QPointF(0.5, height()));
    }

private:
    VeltaPalette palette_;
};

// Wraps the file panel service as a save chooser; the pointer is checked each time the chooser
// runs, so a null service yields no location rather than a dialog.
KeymapGuideAsset::SaveLocationChooser saveChooser(FilePanels* panels)
{
    return [panels](const std::string& name, const std::string& type) -> std::optional<std::filesystem::path> {
        return panels ? panels->chooseFileToSave(name, type) : std::nullopt;
    };
}

} // namespace

// The label button and the menu are created here and handed to the caller for placement. The
// entries are rebuilt by the lambda from batchProfileItems(config), with the check mark taken from
// each item. autoOpen is passed straight to the menu options.
VeltaPopupMenu* makeBatchProfilesMenu(SettingsPageContext& context, bool autoOpen)
{
    VeltaGlassButtonOptions options;
    options.systemImage = std::string(texts::batchProfilesSymbol);
    options.trailingImage = "chevron.down";
    options.height = 30;
    auto* label = new VeltaGlassButton(context.palette, qtText(texts::batchProfiles), options);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    VeltaPopupMenu::Options menuOptions;
    menuOptions.minWidth = 240;
    menuOptions.autoOpen = autoOpen;
    // The lambdas keep only this address, so the view model must outlive the menu.
    RemoteBarViewModel* vm = &context.viewModel;
    auto* menu = new VeltaPopupMenu(
        context.palette, label,
        [vm] {
            std::vector<VeltaMenuEntry> entries;
            for (const ProfileItem& item : batchProfileItems(vm->config.get())) {
                // Copied so the action closure owns its id and does not refer to the loop's item.
                std::string id = item.id;
                entries.push_back(VeltaMenuEntry::item(
                    qtText(item.id), qtText(item.title), "",
                    [vm, id] {
                        // The profile is looked up by id when clicked. An unknown id or an unset
                        // onApplyBatchProfile handler makes the click do nothing.
                        const BatchProfile* profile = RemoteButtonCatalog::batchProfile(id);
                        if (profile && vm->onApplyBatchProfile) vm->onApplyBatchProfile(*profile);
                    },
                    item.checked));
            }
            return entries;
        },
        menuOptions);
    menu->setObjectName("profilesMenu");
    // Keeps the label highlighted exactly while the menu is open.
    menu->onOpenChanged = [label](bool open) { label->setHighlighted(open); };
    return menu;
}

SettingsOverviewPage::SettingsOverviewPage(SettingsPageContext& context, QWidget* parent)
    : QWidget(parent)
    , context_(context)
{
    setObjectName("overviewPage");
    const VeltaPalette& p = context.palette;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(24, 12, 24, 0);
    header->setSpacing(8);
    auto* title = new PopoverLabel(veltaFont(20, QFont::DemiBold), p.text);
    title->setObjectName("pageTitle");
    title->setText(qtText(tovaro::title(RemoteBarPage::overview)));
    header->addWidget(title);
    header->addStretch(1);
    // This debug value decides which header menu opens by itself: "schemes" opens the profiles
    // menu, "more" opens the more menu, and any other value opens neither.
    const auto& debugDropdown = context.viewModel.debugOpenDropdown.get();
    profiles_ = makeBatchProfilesMenu(context, debugDropdown == "schemes");
    header->addWidget(profiles_);

    VeltaPrimaryPillButtonOptions micOptions;
    micOptions.systemImage = "mic";
    micOptions.height = 30;
    mic_ = new VeltaPrimaryPillButton(p, qtText(texts::micStart), micOptions);
    mic_->setObjectName("micPill");
    // The pill only forwards the click; its title, enablement and tint are set in refresh().
    connect(mic_, &QAbstractButton::clicked, this, [this] {
        if (context_.viewModel.onToggleManualMic) context_.viewModel.onToggleManualMic();
    });
    header->addWidget(mic_);

    VeltaIconButtonOptions moreOptions;
    moreOptions.size = 30;
    moreOptions.bordered = true;
    auto* moreButton = new VeltaIconButton(p, std::string(texts::moreSymbol), qtText(texts::more), moreOptions);
    VeltaPopupMenu::Options menuOptions;
    menuOptions.style = VeltaDropdownStyle::action;
    menuOptions.minWidth = 220;
    menuOptions.alignTrailing = true;
    menuOptions.autoOpen = debugDropdown == "more";
    // Which picture entries appear depends on whether the PNG and SVG assets exist at the moment
    // the builder runs.
    more_ = new VeltaPopupMenu(
        p, moreButton,
        [this] {
            std::vector<VeltaMenuEntry> entries;
            RemoteBarViewModel* vm = &context_.viewModel;
            const SettingsWindowServices* services = &context_.services;
            for (const auto& entry :
                overviewMoreEntries(KeymapGuideAsset::pngURL().has_value(), KeymapGuideAsset::svgURL().has_value())) {
                // An entry without a title becomes a separator that keeps the entry's id.
                if (entry.title.empty()) {
                    entries.push_back(VeltaMenuEntry::separator(qtText(entry.id)));
                    continue;
                }
                std::string id(entry.id);
                entries.push_back(VeltaMenuEntry::item(
                    qtText(entry.id), qtText(entry.title), std::string(entry.symbol), [vm, services, id] {
                        // Dispatches on the copied id. Preview needs a workspace service. Both
                        // exports get a chooser that returns no location when filePanels is null.
                        // The JSON entries raise the named settings callbacks, and unknown ids do
                        // nothing.
                        if (id == "preview" && services->workspace)
                            KeymapGuideAsset::openInPreview(*services->workspace);
                        else if (id == "export-png")
                            KeymapGuideAsset::exportPNG(saveChooser(services->filePanels));
                        else if (id == "export-svg")
                            KeymapGuideAsset::exportSVG(saveChooser(services->filePanels));
                        else if (id == "import-json")
                            raiseSettingsCallback(*vm, "importConfig");
                        else if (id == "export-json")
                            raiseSettingsCallback(*vm, "exportConfig");
                    }));
            }
            return entries;
        },
        menuOptions);
    more_->setObjectName("moreMenu");
    // The icon button shows its active look while its menu is open.
    more_->onOpenChanged = [moreButton](bool open) { moreButton->setActive(open); };
    header->addWidget(more_);
    column->addLayout(header);

    auto* stripRow = new QHBoxLayout;
    stripRow->setContentsMargins(24, 0, 24, 0);
    stripRow->addWidget(makePulseStrip());
    column->addLayout(stripRow);

    stage_ = new KeymapGuideStageView(context.viewModel, p, context.editingServices());
    // A jump switches to the mappings page and leaves the button code in the shared window state
    // for that page to scroll to. stateChanged is then called, if set, so dependent parts redraw.
    stage_->onJumpToList = [this](const std::string& code) {
        context_.viewModel.navigate(RemoteBarPage::mappings);
        context_.state.scrollTargetCode = code;
        if (context_.stateChanged) context_.stateChanged();
    };
    // Stretch factor 1 gives the stage all vertical space the header and strip do not use.
    column->addWidget(stage_, 1);
    // Must run last: it needs mic_ and the refreshers that makePulseStrip registered.
    refresh();
}

// Builds three label segments (device, input, long press) separated by dividers, followed by three
// toggle buttons. It registers a single refresher that updates all of them together.
QWidget* SettingsOverviewPage::makePulseStrip()
{
    const VeltaPalette& p = context_.palette;
    auto* strip = new VeltaCardSurface(p, VeltaCardSurface::Kind::card, 13);
    strip->setObjectName("pulseStrip");
    strip->setElevated(false);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(14, 8, 10, 8);
    row->setSpacing(12);

    // Creates a title and a value label through the reference parameters and returns their box
    // unattached; the caller adds it to the row and may append more widgets to it.
    auto segment = [&](PopoverLabel*& titleLabel, PopoverLabel*& valueLabel, const char* name) {
        auto* box = new QVBoxLayout;
        box->setSpacing(1);
        titleLabel = new PopoverLabel(veltaFont(10.5, QFont::Medium), p.inkMuted);
        // Long values are elided in the middle, keeping both ends visible.
        valueLabel = new PopoverLabel(veltaFont(12.5, QFont::DemiBold), p.text, Qt::ElideMiddle);
        valueLabel->setObjectName(name);
        box->addWidget(titleLabel);
        box->addWidget(valueLabel);
        return box;
    };

    auto* deviceDot = new StatusDot(p.inkMuted, 7);
    PopoverLabel* deviceTitle = nullptr;
    PopoverLabel* deviceValue = nullptr;
    auto* device = segment(deviceTitle, deviceValue, "pulseDevice");
    deviceTitle->setText(qtText(texts::pulseDevice));
    row->addWidget(deviceDot);
    row->addLayout(device);
    row->addWidget(new SegmentDivider(p));

    PopoverLabel* inputTitle = nullptr;
    PopoverLabel* inputValue = nullptr;
    // The input title is left empty here because the refresher sets it from pulse.inputTitle on
    // every refresh.
    auto* input = segment(inputTitle, inputValue, "pulseInput");
    auto* level = new LevelBar(p, 96, 6);
    level->setObjectName("pulseLevel");
    input->addWidget(level);
    // Only the input segment stretches, so it absorbs any spare width of the strip.
    row->addLayout(input, 1);
    row->addWidget(new SegmentDivider(p));

    PopoverLabel* pressTitle = nullptr;
    PopoverLabel* pressValue = nullptr;
    auto* press = segment(pressTitle, pressValue, "pulseLongPress");
    pressTitle->setText(qtText(texts::longPressThreshold));
    row->addLayout(press);
    row->addWidget(new SegmentDivider(p));

    // One options object serves all three buttons; only the icon is changed between them.
    VeltaGlassButtonOptions toggleOptions;
    toggleOptions.height = 28;
    toggleOptions.padX = 12;
    toggleOptions.fontSize = 12;
    toggleOptions.systemImage = "command";
    auto* mapping = new VeltaGlassButton(p, qtText(texts::mappingToggle), toggleOptions);
    mapping->setObjectName("pulseMapping");
    toggleOptions.systemImage = "cursorarrow.motionlines";
    auto* mouse = new VeltaGlassButton(p, qtText(texts::airMouseToggle), toggleOptions);
    mouse->setObjectName("pulseMouse");
    toggleOptions.systemImage = std::string(texts::shieldSymbol);
    auto* permission = new VeltaGlassButton(p, qtText(texts::permissionShortfall), toggleOptions);
    permission->setObjectName("pulsePermission");
    RemoteBarViewModel* vm = &context_.viewModel;
    // Mapping and mouse buttons send popover commands. The permission button instead opens the
    // permissions section of the settings page.
    connect(mapping, &QAbstractButton::clicked, this, [vm] { perform(*vm, PopoverCommand::toggleMapping); });
    connect(mouse, &QAbstractButton::clicked, this, [vm] { perform(*vm, PopoverCommand::toggleMouseMode); });
    connect(permission, &QAbstractButton::clicked, this,
        [vm] { vm->navigate(RemoteBarPage::settings, RemoteSettingsSection::permissions); });
    row->addWidget(mapping);
    row->addWidget(mouse);
    row->addWidget(permission);

    // Captures the widget pointers by value and recomputes pulseStrip(viewModel) on each run. The
    // dot turns to the success colour when connected. The level bar is shown only while streaming,
    // and the permission button only when there is a permission issue.
    refreshers_.push_back([=, this] {
        const VeltaPalette& palette = context_.palette;
        PulseStrip pulse = pulseStrip(context_.viewModel);
        deviceDot->setColor(pulse.connected ? palette.success : palette.inkMuted);
        deviceValue->setText(qtText(pulse.deviceValue));
        inputTitle->setText(qtText(pulse.inputTitle));
        inputValue->setText(qtText(pulse.inputValue));
        level->setVisible(pulse.streaming);
        level->setLevel(context_.viewModel.micLevel.get() * 2.4);
        // The long-press value gets a space and the milliseconds text appended, e.g. "550" becomes
        // "550 " followed by that text.
        pressValue->setText(qtText(pulse.longPressValue + " " + std::string(texts::milliseconds)));
        // The toggle highlights mirror config.enabled and config.mouseModeEnabled, not the
        // button's own click state.
        mapping->setHighlighted(context_.viewModel.config->enabled);
        mouse->setHighlighted(context_.viewModel.config->mouseModeEnabled);
        permission->setVisible(pulse.permissionIssue);
    });
    return strip;
}

// The mic pill takes its title from micPillTitle, with micStart as the default text. It is enabled
// by micPillEnabled and tinted with the live colour only while the mic is live; otherwise the
// override is cleared.
void SettingsOverviewPage::refresh()
{
    const auto& vm = context_.viewModel;
    mic_->setTitle(qtText(micPillTitle(vm, texts::micStart)));
    mic_->setEnabled(micPillEnabled(vm));
    mic_->setTintOverride(isMicLive(vm) ? std::optional<QColor>(context_.palette.live) : std::nullopt);
    for (const auto& refresher : refreshers_) refresher();
}

} // namespace tovaro
