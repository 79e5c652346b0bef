/*
 * Builds the preferences page from two parts: a fixed-width navigation column on the left, holding
 * a search field and grouped section rows, and a scroll view on the right with the cards of the
 * selected section. refresh() is the one update path. It rebuilds the nav rows only when the
 * filtered section list changes, slides the highlight to the selected row, and rebuilds the
 * section content only when structureKey() changes. It then runs every refresher to copy current
 * values into the widgets. Each section builder registers refreshers as it creates widgets, and
 * rebuildSection empties that list first, so the closures only ever touch the current section's
 * widgets. Edits go back through setConfig, view-model setters or named settings callbacks.
 */
#include "ui/qt/SettingsPreferencesPage.h"

#include "ui/RemoteBarViewModel.h"
#include "ui/kit/VeltaBadge.h"
#include "ui/kit/VeltaColor.h"
#include "ui/kit/VeltaFont.h"
#include "ui/kit/VeltaGlassButton.h"
#include "ui/kit/VeltaMetrics.h"
#include "ui/kit/VeltaMotion.h"
#include "ui/kit/VeltaPopupMenu.h"
#include "ui/kit/VeltaPrimaryPillButton.h"
#include "ui/kit/VeltaScrollView.h"
#include "ui/kit/VeltaSegmentedControl.h"
#include "ui/kit/VeltaSlider.h"
#include "ui/kit/VeltaSurfaces.h"
#include "ui/kit/VeltaSwitch.h"
#include "ui/kit/VeltaSymbols.h"
#include "ui/kit/VeltaTextField.h"
#include "ui/qt/ConfirmingButton.h"
#include "ui/qt/PickerFieldLabel.h"
#include "ui/qt/PopoverLabel.h"
#include "ui/qt/PopoverText.h"
#include "ui/qt/PopoverToneColor.h"
#include "ui/qt/SettingsWidgets.h"
#include "ui/qt/SettingsWindowTexts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace tovaro {

namespace texts = settingsTexts;

namespace {

// Upper bound on the section content's width; the holder built in rebuildSection leaves the
// remaining width empty.
constexpr int contentMaxWidth = 720;

// A card of rows under its own small title.
struct SectionCard {
    QWidget* widget;
    QVBoxLayout* rows;
    // The number of rows added so far; addRow puts a hairline before every row except the first.
    int count = 0;
};

// An empty title adds no title line. The card itself is appended to into, and its rows layout has
// zero spacing so the hairlines sit directly between rows.
SectionCard makeCard(const VeltaPalette& palette, std::string_view title, QVBoxLayout* into)
{
    if (!title.empty()) {
        auto* label = new PopoverLabel(veltaFont(11.5, QFont::DemiBold), palette.inkMuted);
        label->setObjectName("cardTitle");
        label->setText(qtText(title));
        auto* line = new QHBoxLayout;
        line->setContentsMargins(4, 6, 0, 0);
        line->addWidget(label);
        into->addLayout(line);
    }
    auto* card = new VeltaCardSurface(palette, VeltaCardSurface::Kind::card, 14);
    card->setElevated(false);
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(0, 2, 0, 2);
    rows->setSpacing(0);
    into->addWidget(card);
    return {card, rows};
}

// A row of a card: the title, an optional value hint beside it and a trailing control.
struct PrefRow {
    QWidget* widget;
    PopoverLabel* title;
    QHBoxLayout* hint;
    QHBoxLayout* controls;
};

// The count is post-incremented, so the first call sees 0 and adds no divider. Each later call
// adds a hairline before its row. The row lays out the title, a hint area, a stretch, and then the
// controls at the trailing edge.
PrefRow addRow(SectionCard& card, const VeltaPalette& palette, const QString& title, const char* name)
{
    if (card.count++ > 0) card.rows->addWidget(new Hairline(palette, 14));
    auto* widget = new QWidget;
    widget->setObjectName(name);
    widget->setMinimumHeight(50);
    auto* line = new QHBoxLayout(widget);
    line->setContentsMargins(16, 8, 14, 8);
    line->setSpacing(10);
    auto* label = new PopoverLabel(veltaFont(13, QFont::Medium), palette.text);
    label->setObjectName("rowTitle");
    label->setText(title);
    line->addWidget(label);
    auto* hint = new QHBoxLayout;
    hint->setSpacing(6);
    line->addLayout(hint);
    line->addStretch(1);
    auto* controls = new QHBoxLayout;
    controls->setSpacing(8);
    line->addLayout(controls);
    card.rows->addWidget(widget);
    return {widget, label, hint, controls};
}

PopoverLabel* hintLabel(const VeltaPalette& palette, const char* name)
{
    auto* label = new PopoverLabel(veltaFont(11.5), palette.inkMuted);
    label->setObjectName(name);
    return label;
}

// A fixed size policy stops the button from stretching inside a row's controls layout.
VeltaGlassButton* glass(const VeltaPalette& palette, std::string_view title, const char* name, std::string symbol = {},
    bool destructive = false)
{
    VeltaGlassButtonOptions options;
    options.systemImage = std::move(symbol);
    options.height = 28;
    options.fontSize = 12;
    options.destructive = destructive;
    auto* button = new VeltaGlassButton(palette, qtText(title), options);
    button->setObjectName(name);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

VeltaPrimaryPillButton* pill(const VeltaPalette& palette, std::string_view title, const char* name)
{
    VeltaPrimaryPillButtonOptions options;
    options.height = 28;
    options.fontSize = 12;
    auto* button = new VeltaPrimaryPillButton(palette, qtText(title), options);
    button->setObjectName(name);
    return button;
}

// Starts neutral; setBadge recolours the badge once its status is known.
VeltaBadge* statusBadge(const VeltaPalette& palette, const char* name)
{
    VeltaBadge::Style style;
    style.background = palette.fieldBg;
    style.foreground = palette.inkSecondary;
    style.height = 22;
    auto* badge = new VeltaBadge(QString(), style);
    badge->setObjectName(name);
    return badge;
}

// Keeps the badge's existing style, including its height, and replaces only the colours. Text and
// dot use the tone colour, and the background uses the same colour at 0.16 opacity on dark
// palettes and 0.12 on light ones.
void setBadge(VeltaBadge* badge, const VeltaPalette& palette, const QString& text, PopoverTone tone)
{
    VeltaBadge::Style style = badge->badgeStyle();
    QColor color = toneColor(palette, tone);
    style.foreground = color;
    style.background = veltaOpacity(color, palette.dark ? 0.16 : 0.12);
    style.dotColor = color;
    badge->setStyle(style);
    badge->setText(text);
}

// A primary button becomes a pill and any other a glass button. The callback name is used as both
// the object name and the settings callback raised on click. Using owner as the connection context
// drops the connection when owner is destroyed.
QAbstractButton* permissionButton(
    const VeltaPalette& palette, const PermissionButton& button, RemoteBarViewModel* vm, QWidget* owner)
{
    QAbstractButton* widget = nullptr;
    std::string name(button.callback);
    if (button.primary)
        widget = pill(palette, button.title, name.c_str());
    else
        widget = glass(palette, button.title, name.c_str());
    // The disabled flag is applied only here at construction; the button's title and primary flag
    // are part of structureKey, which decides when the section is rebuilt.
    widget->setEnabled(!button.disabled);
    QObject::connect(widget, &QAbstractButton::clicked, owner, [vm, name] { raiseSettingsCallback(*vm, name); });
    return widget;
}

} // namespace

// --- Navigation column -------------------------------------------------------------------------

class SettingsPreferencesPage::NavRow : public QAbstractButton {
public:
    NavRow(const VeltaPalette& palette, RemoteSettingsSection section)
        : palette_(palette)
        , section_(section)
    {
        // Object names follow "nav-" plus the section's raw value, so each row can be found by
        // name.
        setObjectName(qtText("nav-" + std::string(rawValue(section))));
        setFixedHeight(34);
        setCursor(Qt::PointingHandCursor);
        // Hover tracking makes Qt repaint the row as the pointer enters and leaves, which the
        // hover fill in paintEvent needs.
        setAttribute(Qt::WA_Hover);
        setFont(veltaFont(12.5, QFont::Medium));
        setText(qtText(title(section)));
    }
    RemoteSettingsSection section() const { return section_; }
    void setSelected(bool selected)
    {
        selected_ = selected;
        update();
    }
    void setDot(std::optional<QColor> dot)
    {
        dot_ = dot;
        update();
    }
    std::optional<QColor> dot() const { return dot_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The selected row gets no hover fill because NavColumn paints its highlight behind the
        // rows.
        if (underMouse() && !selected_) {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()).adjusted(0, 1, 0, -1), 8, 8);
            painter.fillPath(shape, palette_.rowHover);
        }
        QColor ink = selected_ ? palette_.text : palette_.inkSecondary;
        // The icon sits in a 15-point square at x = 10, centred vertically.
        paintVeltaSymbol(painter, symbol(section_), QRectF(10, (height() - 15) / 2.0, 15, 15),
            selected_ ? palette_.accentSoftFg : palette_.inkMuted);
        painter.setPen(ink);
        painter.setFont(font());
        // Text runs from x = 34 to width − 20, leaving room for the dot. With a width of 200, the
        // text spans 34–180 and the dot 183–189.
        painter.drawText(QRectF(34, 0, width() - 54, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        if (dot_) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(*dot_);
            painter.drawEllipse(QRectF(width() - 17, (height() - 6) / 2.0, 6, 6));
        }
    }

private:
    VeltaPalette palette_;
    RemoteSettingsSection section_;
    bool selected_ = false;
    std::optional<QColor> dot_;
};

// The column's background and the highlight that moves to the selected row.
class SettingsPreferencesPage::NavColumn : public QWidget {
public:
    // The column's width is fixed to the split sidebar metric. The slide animation interpolates
    // QRectF values over 180 ms and repaints on every step.
    explicit NavColumn(const VeltaPalette& palette)
        : palette_(palette)
        , slide_(new QVariantAnimation(this))
    {
        setObjectName("settingsNav");
        setFixedWidth(static_cast<int>(VeltaMetrics::splitSidebarWidth));
        slide_->setDuration(180);
        slide_->setEasingCurve(QEasingCurve::OutCubic);
        connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            highlight_ = value.toRectF();
            update();
        });
    }
    // No target clears the highlight. The rect jumps without animation when reduced motion is on,
    // when there is no previous highlight, or when the column is hidden. Otherwise it slides from
    // the current rect, which may be mid-slide, because the running animation is stopped first.
    void moveHighlight(std::optional<QRectF> target)
    {
        if (!target) {
            slide_->stop();
            highlight_ = QRectF();
            update();
            return;
        }
        slide_->stop();
        if (VeltaMotion::reduceMotion() || highlight_.isNull() || !isVisible()) {
            highlight_ = *target;
            update();
            return;
        }
        slide_->setStartValue(highlight_);
        slide_->setEndValue(*target);
        slide_->start();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The parent paints before its children, so this background and the highlight end up
        // beneath the NavRow widgets.
        painter.fillRect(rect(), veltaOpacity(palette_.sidebarBg, 0.7));
        painter.setPen(QPen(palette_.sidebarBorder, palette_.hairline()));
        painter.drawLine(QPointF(width() - 0.25, 0), QPointF(width() - 0.25, height()));
        if (!highlight_.isNull()) {
            QPainterPath shape;
            shape.addRoundedRect(highlight_.adjusted(0, 1, 0, -1), 8, 8);
            painter.fillPath(shape, palette_.rowActive);
        }
    }

private:
    VeltaPalette palette_;
    QRectF highlight_;
    QVariantAnimation* slide_;
};

// --- Page --------------------------------------------------------------------------------------

SettingsPreferencesPage::SettingsPreferencesPage(SettingsPageContext& context, QWidget* parent)
    : QWidget(parent)
    , context_(context)
{
    setObjectName("settingsPage");
    const VeltaPalette& p = context.palette;
    auto* split = new QHBoxLayout(this);
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(0);

    nav_ = new NavColumn(p);
    auto* navColumn = new QVBoxLayout(nav_);
    // Top padding is tied to the toolbar height, minus 6.
    navColumn->setContentsMargins(12, static_cast<int>(VeltaMetrics::toolbarHeight) - 6, 12, 12);
    navColumn->setSpacing(10);
    VeltaTextField::Options searchOptions;
    searchOptions.systemImage = std::string(texts::searchSymbol);
    searchOptions.placeholder = qtText(texts::searchSettings);
    searchOptions.hintKeycap = qtText(texts::searchKeycap);
    searchOptions.clearButton = true;
    searchOptions.clearSymbol = std::string(texts::clearSymbol);
    search_ = new VeltaTextField(p, searchOptions);
    search_->setObjectName("settingsSearch");
    search_->setText(qtText(context.state.settingsQuery));
    // Writes the query into the shared window state before refreshing, because refresh() reads the
    // query back from there to filter the groups.
    search_->onTextChanged = [this](const QString& text) {
        context_.state.settingsQuery = text.toStdString();
        refresh();
    };
    navColumn->addWidget(search_);
    navRows_ = new QVBoxLayout;
    navRows_->setSpacing(2);
    navColumn->addLayout(navRows_);
    navColumn->addStretch(1);
    split->addWidget(nav_);

    scroll_ = new VeltaScrollView(p, {14, 24, 28}, true);
    scroll_->setObjectName("settingsContent");
    split->addWidget(scroll_, 1);
    // On the first call both navButtons_ and content_ are empty, so this builds the nav rows and
    // the section.
    refresh();
}

// Sections in the order of their nav rows, i.e. as currently filtered by the query.
std::vector<RemoteSettingsSection> SettingsPreferencesPage::shownSections() const
{
    std::vector<RemoteSettingsSection> shown;
    for (auto* row : navButtons_) shown.push_back(row->section());
    return shown;
}

// Returns nullptr when the query has filtered the section out.
QAbstractButton* SettingsPreferencesPage::navRow(RemoteSettingsSection section) const
{
    for (auto* row : navButtons_)
        if (row->section() == section) return row;
    return nullptr;
}

void SettingsPreferencesPage::rebuildNav()
{
    const VeltaPalette& p = context_.palette;
    // Spacing items have no widget and are only freed. Row and header widgets go through
    // deleteLater.
    while (QLayoutItem* item = navRows_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // A row may be the one being clicked: it goes after this turn.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    navButtons_.clear();
    bool first = true;
    for (const SettingsNavGroup& group : settingsNavGroups(context_.state.settingsQuery)) {
        auto* header = new PopoverLabel(veltaFont(10.5, QFont::DemiBold), p.inkMuted);
        header->setObjectName("navGroup");
        header->setText(qtText(group.header));
        // Groups after the first get 10 points of space before their header.
        if (!first) navRows_->addSpacing(10);
        first = false;
        auto* headerRow = new QWidget;
        auto* headerLine = new QHBoxLayout(headerRow);
        headerLine->setContentsMargins(10, 2, 0, 2);
        headerLine->addWidget(header);
        navRows_->addWidget(headerRow);
        for (RemoteSettingsSection section : group.sections) {
            auto* row = new NavRow(p, section);
            // The click changes only the view model's section; the rows and content follow on the
            // next refresh().
            connect(row, &QAbstractButton::clicked, this,
                [this, section] { context_.viewModel.settingsSection.set(section); });
            navRows_->addWidget(row);
            navButtons_.push_back(row);
        }
    }
}

// For audio and permissions, the key also holds every button's title, with "*" for a primary
// button. With section raw value R and buttons A (primary) and B, the key is "R|A*|B". The
// controls and general sections key on the section alone, so changes in their values never trigger
// a rebuild.
std::string SettingsPreferencesPage::structureKey() const
{
    const auto& vm = context_.viewModel;
    std::string key(rawValue(vm.settingsSection.get()));
    // What changes which controls a section holds (not just their values).
    auto buttons = [&key](const std::vector<PermissionButton>& list) {
        for (const auto& button : list) key += "|" + std::string(button.title) + (button.primary ? "*" : "");
    };
    switch (vm.settingsSection.get()) {
    case RemoteSettingsSection::audio:
        buttons(driverButtons(vm));
        break;
    case RemoteSettingsSection::permissions:
        for (const auto& row : systemPermissionRows(vm)) buttons(row.buttons);
        for (const auto& row : componentRows(vm)) buttons(row.buttons);
        break;
    default:
        break;
    }
    return key;
}

void SettingsPreferencesPage::refresh()
{
    const auto& vm = context_.viewModel;
    const VeltaPalette& p = context_.palette;
    std::string navKey;
    for (const auto& group : settingsNavGroups(context_.state.settingsQuery))
        for (auto section : group.sections) navKey += std::string(rawValue(section)) + ",";
    // Also rebuilds while there are no rows. That covers the first call and repeats on each
    // refresh while a query matches nothing.
    if (navKey != navKey_ || navButtons_.empty()) {
        navKey_ = navKey;
        rebuildNav();
    }
    // The field is written only when it differs from the state, so an outside change of the query
    // reaches it without being rewritten on every refresh.
    if (search_->text().toStdString() != context_.state.settingsQuery)
        search_->setText(qtText(context_.state.settingsQuery));
    std::optional<QRectF> highlight;
    for (auto* row : navButtons_) {
        bool selected = row->section() == vm.settingsSection.get();
        row->setSelected(selected);
        std::optional<QColor> dot;
        // Audio gets the live dot while the mic streams, and permissions the warning dot while
        // there is an issue. A section matching both rules is not possible, so at most one colour
        // applies per row.
        if (row->section() == RemoteSettingsSection::audio && vm.isMicStreaming.get()) dot = p.live;
        if (row->section() == RemoteSettingsSection::permissions && vm.hasPermissionIssue()) dot = p.warning;
        row->setDot(dot);
        if (selected) {
            // Forces the layout to position rows that were just rebuilt, so geometry() is current
            // before it is used as the highlight target.
            nav_->layout()->activate();
            highlight = QRectF(row->geometry());
        }
    }
    // When the selected section is filtered out, highlight stays empty and the column clears it.
    nav_->moveHighlight(highlight);

    std::string key = structureKey();
    if (key != sectionKey_ || !content_) {
        sectionKey_ = key;
        rebuildSection();
    }
    // Runs after any rebuild, so freshly built widgets get their values in the same pass.
    for (const auto& refresher : refreshers_) refresher();
}

void SettingsPreferencesPage::setConfig(const std::function<void(AppConfig&)>& edit)
{
    auto& vm = context_.viewModel;
    // When modify reports false, onConfigChanged is not called.
    if (!vm.config.modify(edit)) return;
    if (vm.onConfigChanged) vm.onConfigChanged(vm.config.get());
}

void SettingsPreferencesPage::rebuildSection()
{
    // The old refreshers are dropped before any new widget is built, since they point at the
    // content being replaced.
    refreshers_.clear();
    const VeltaPalette& p = context_.palette;
    RemoteSettingsSection section = context_.viewModel.settingsSection.get();
    auto* content = new QWidget;
    content->setObjectName(qtText("section-" + std::string(rawValue(section))));
    content->setMaximumWidth(contentMaxWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* titleRow = new QHBoxLayout;
    auto* heading = new PopoverLabel(veltaFont(20, QFont::DemiBold), p.text);
    heading->setObjectName("sectionTitle");
    heading->setText(qtText(title(section)));
    titleRow->addWidget(heading);
    titleRow->addStretch(1);
    // Only the permissions section gets a recheck button beside its heading.
    if (section == RemoteSettingsSection::permissions) {
        auto* recheck = glass(p, texts::recheck, "refreshPermissions", std::string(texts::restartSymbol));
        RemoteBarViewModel* vm = &context_.viewModel;
        connect(
            recheck, &QAbstractButton::clicked, content, [vm] { raiseSettingsCallback(*vm, "refreshPermissions"); });
        titleRow->addWidget(recheck);
    }
    column->addLayout(titleRow);
    column->addSpacing(4);
    QWidget* cards = nullptr;
    switch (section) {
    case RemoteSettingsSection::audio:
        cards = audioSection();
        break;
    case RemoteSettingsSection::controls:
        cards = controlsSection();
        break;
    case RemoteSettingsSection::permissions:
        cards = permissionsSection();
        break;
    case RemoteSettingsSection::general:
        cards = generalSection();
        break;
    }
    column->addWidget(cards);
    column->addStretch(1);

    // The content takes stretch 1 but stops at contentMaxWidth; any extra width goes to the
    // trailing stretch, keeping the cards left-aligned.
    auto* holder = new QWidget;
    auto* holderRow = new QHBoxLayout(holder);
    holderRow->setContentsMargins(0, 0, 0, 0);
    holderRow->addWidget(content, 1);
    holderRow->addStretch(0);
    content_ = content;
    scroll_->setContent(holder);
}

// --- Audio ---------------------------------------------------------------------------------------

QWidget* SettingsPreferencesPage::audioSection()
{
    const VeltaPalette& p = context_.palette;
    RemoteBarViewModel* vm = &context_.viewModel;
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    SectionCard bridge = makeCard(p, texts::cardBridge, column);
    {
        PrefRow row = addRow(bridge, p, qtText(texts::rowDriver), "driverRow");
        auto* badge = statusBadge(p, "driverBadge");
        row.hint->addWidget(badge);
        // The driver buttons are fixed at build time; a change in their titles or primary flags
        // changes structureKey and rebuilds the section.
        for (const auto& button : driverButtons(*vm)) row.controls->addWidget(permissionButton(p, button, vm, box));
        refreshers_.push_back([this, badge] {
            DriverBadge status = driverBadge(context_.viewModel);
            setBadge(badge, context_.palette, qtText(status.text), status.tone);
        });
    }
    // The title is a function, not a string, so the refresher can recompute titles that include
    // virtualMicName. Reads and writes go through the given accessors, and writes pass through
    // setConfig.
    auto addSwitch = [&](SectionCard& card, const char* name, std::function<QString()> title,
                         std::function<bool(const AppConfig&)> read, std::function<void(AppConfig&, bool)> write) {
        PrefRow row = addRow(card, p, title(), name);
        auto* toggle = new VeltaSwitch(p);
        toggle->setObjectName("switch");
        toggle->onToggle = [this, write](bool on) { setConfig([&](AppConfig& config) { write(config, on); }); };
        row.controls->addWidget(toggle);
        PopoverLabel* label = row.title;
        refreshers_.push_back([this, toggle, read, label, title] {
            toggle->setOn(read(context_.viewModel.config.get()));
            label->setText(title());
        });
    };
    addSwitch(
        bridge, "bridgeRow",
        [this] { return qtText(std::string(texts::rowBridgePrefix) + virtualMicName(context_.viewModel)); },
        [](const AppConfig& c) { return c.micBridgeEnabled; }, [](AppConfig& c, bool on) { c.micBridgeEnabled = on; });
    addSwitch(
        bridge, "handsFreeRow", [] { return qtText(texts::rowHandsFree); },
        [](const AppConfig& c) { return c.micAutoHandsFree; }, [](AppConfig& c, bool on) { c.micAutoHandsFree = on; });
    {
        // The level bar and the test pill repeat the overview's mic pill logic, with testMic as
        // the default title.
        PrefRow row = addRow(bridge, p, qtText(texts::rowLiveTest), "liveTestRow");
        auto* level = new LevelBar(p, 112, 5);
        level->setObjectName("testLevel");
        row.hint->addWidget(level);
        auto* test = pill(p, texts::testMic, "testMic");
        connect(test, &QAbstractButton::clicked, box, [vm] { raiseSettingsCallback(*vm, "toggleManualMic"); });
        row.controls->addWidget(test);
        refreshers_.push_back([this, level, test] {
            const auto& model = context_.viewModel;
            level->setLevel(model.micLevel.get() * 2.4);
            test->setTitle(qtText(micPillTitle(model, texts::testMic)));
            test->setEnabled(micPillEnabled(model));
            test->setTintOverride(isMicLive(model) ? std::optional<QColor>(context_.palette.live) : std::nullopt);
        });
    }

    SectionCard input = makeCard(p, texts::cardDefaultInput, column);
    addSwitch(
        input, "autoSwitchRow",
        [this] { return qtText(std::string(texts::rowAutoSwitchPrefix) + virtualMicName(context_.viewModel)); },
        [](const AppConfig& c) { return c.autoSwitchDefaultInput; },
        [](AppConfig& c, bool on) { c.autoSwitchDefaultInput = on; });
    {
        PrefRow row = addRow(input, p, qtText(texts::rowFallback), "fallbackRow");
        auto* field = new PickerFieldLabel(p, 34);
        VeltaPopupMenu::Options options;
        options.minWidth = 236;
        options.alignTrailing = true;
        // The first entry clears the fallback name and is checked when no name is stored. One
        // entry per physical input device follows, keyed by uid but storing the device's name. Two
        // devices with the same name would both show as checked.
        auto* menu = new VeltaPopupMenu(
            p, field,
            [this] {
                std::vector<VeltaMenuEntry> entries;
                const AppConfig& config = context_.viewModel.config.get();
                entries.push_back(VeltaMenuEntry::item(
                    qtText(texts::fallbackAutoID), qtText(texts::fallbackAuto), "",
                    [this] { setConfig([](AppConfig& c) { c.fallbackInputDeviceName.clear(); }); },
                    config.fallbackInputDeviceName.empty()));
                for (const auto& device : context_.viewModel.physicalInputDevices.get()) {
                    std::string name = device.name;
                    entries.push_back(VeltaMenuEntry::item(
                        qtText(device.uid), qtText(name), "",
                        [this, name] { setConfig([&](AppConfig& c) { c.fallbackInputDeviceName = name; }); },
                        config.fallbackInputDeviceName == name));
                }
                return entries;
            },
            options);
        menu->setObjectName("fallbackMenu");
        // Fixed to the picker field's size, 236 × 34, matching the menu's minimum width.
        menu->setFixedSize(236, 34);
        menu->onOpenChanged = [field](bool open) { field->setOpen(open); };
        row.controls->addWidget(menu);
        refreshers_.push_back([this, field] {
            field->setChoice(qtText(fallbackLabel(context_.viewModel.config.get())), PickerFieldLabel::Style::action);
        });
    }

    SectionCard decoding = makeCard(p, texts::cardDecoding, column);
    {
        PrefRow row = addRow(decoding, p, qtText(texts::rowGain), "gainRow");
        auto* hint = hintLabel(p, "gainHint");
        row.hint->addWidget(hint);
        // Range 0.8 to 5.0 in steps of 0.2. A moved value is passed through roundedGain before it
        // is stored as a float.
        auto* slider = new VeltaSlider(p, 0.8, 5.0, 0.2);
        slider->setObjectName("gainSlider");
        slider->setFixedWidth(180);
        slider->onChange = [this](double value) {
            float gain = static_cast<float>(roundedGain(value));
            setConfig([gain](AppConfig& c) { c.micGain = gain; });
        };
        row.controls->addWidget(slider);
        refreshers_.push_back([this, hint, slider] {
            hint->setText(qtText(gainHint(context_.viewModel)));
            slider->setValue(context_.viewModel.config->micGain);
        });
    }
    {
        PrefRow row = addRow(decoding, p, qtText(texts::rowNibble), "nibbleRow");
        auto* order = new VeltaSegmentedControl(
            p, {{"high", qtText(texts::highNibble)}, {"low", qtText(texts::lowNibble)}}, false, true);
        order->setObjectName("nibbleOrder");
        order->setFixedWidth(order->sizeHint().width());
        // Any value other than "high" stores low-nibble-first.
        order->onSelect = [this](const QString& value) {
            bool high = value == "high";
            setConfig([high](AppConfig& c) { c.micHighNibbleFirst = high; });
        };
        row.controls->addWidget(order);
        refreshers_.push_back(
            [this, order] { order->setSelection(context_.viewModel.config->micHighNibbleFirst ? "high" : "low"); });
    }
    return box;
}

// --- Controls --------------------------------------------------------------------------------------

QWidget* SettingsPreferencesPage::controlsSection()
{
    const VeltaPalette& p = context_.palette;
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    SectionCard state = makeCard(p, texts::cardRunState, column);
    // Takes a pointer to a bool member of AppConfig, so one lambda serves both switches for
    // reading and writing.
    auto addSwitch = [&](const char* name, std::string_view title, bool AppConfig::*field) {
        PrefRow row = addRow(state, p, qtText(title), name);
        auto* toggle = new VeltaSwitch(p);
        toggle->setObjectName("switch");
        toggle->onToggle = [this, field](bool on) { setConfig([&](AppConfig& c) { c.*field = on; }); };
        row.controls->addWidget(toggle);
        refreshers_.push_back([this, toggle, field] { toggle->setOn(context_.viewModel.config.get().*field); });
    };
    addSwitch("enabledRow", texts::rowMappingEnabled, &AppConfig::enabled);
    addSwitch("mouseModeRow", texts::rowMouseMode, &AppConfig::mouseModeEnabled);

    SectionCard feel = makeCard(p, texts::cardFeel, column);
    PrefRow row = addRow(feel, p, qtText(texts::rowLongPress), "longPressRow");
    auto* hint = hintLabel(p, "longPressHint");
    row.hint->addWidget(hint);
    // Range 250 to 1000 ms in steps of 50, converted through longPressFromSlider before storing.
    auto* slider = new VeltaSlider(p, 250, 1000, 50);
    slider->setObjectName("longPressSlider");
    slider->setFixedWidth(150);
    slider->onChange = [this](double value) {
        std::int64_t ms = longPressFromSlider(value);
        setConfig([ms](AppConfig& c) { c.longPressMs = ms; });
    };
    row.controls->addWidget(slider);
    auto* presets = new VeltaSegmentedControl(p, {{"400", "400"}, {"550", "550"}, {"700", "700"}}, false, true);
    presets->setObjectName("longPressPresets");
    presets->setFixedWidth(presets->sizeHint().width());
    // The preset's value string is the millisecond count itself, parsed with toLongLong.
    presets->onSelect = [this](const QString& value) {
        std::int64_t ms = value.toLongLong();
        setConfig([ms](AppConfig& c) { c.longPressMs = ms; });
    };
    row.controls->addWidget(presets);
    // The hint, slider and presets all follow longPressMs. For 550, the hint reads "550" plus the
    // suffix, the slider sits at 550, and the "550" segment is selected.
    refreshers_.push_back([this, hint, slider, presets] {
        std::int64_t ms = context_.viewModel.config->longPressMs;
        hint->setText(qtText(std::to_string(ms) + std::string(texts::msSuffix)));
        slider->setValue(static_cast<double>(ms));
        presets->setSelection(QString::number(ms));
    });
    return box;
}

// --- Permissions ---------------------------------------------------------------------------------

QWidget* SettingsPreferencesPage::permissionsSection()
{
    const VeltaPalette& p = context_.palette;
    RemoteBarViewModel* vm = &context_.viewModel;
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* metrics = new QHBoxLayout;
    metrics->setSpacing(10);
    // Each metric card shows a text value coloured with the success colour when read() reports it
    // healthy, and with the warning colour otherwise.
    auto addMetric = [&](std::string_view label, const char* name, std::function<std::pair<std::string, bool>()> read) {
        auto* card = new VeltaCardSurface(p, VeltaCardSurface::Kind::card, 13);
        card->setElevated(false);
        auto* cell = new QVBoxLayout(card);
        cell->setContentsMargins(14, 10, 14, 11);
        cell->setSpacing(3);
        auto* title = new PopoverLabel(veltaFont(11, QFont::Medium), p.inkMuted);
        title->setText(qtText(label));
        auto* value = new PopoverLabel(veltaFont(16, QFont::DemiBold), p.text);
        value->setObjectName(name);
        cell->addWidget(title);
        cell->addWidget(value);
        metrics->addWidget(card, 1);
        refreshers_.push_back([this, value, read] {
            auto [text, healthy] = read();
            value->setText(qtText(text));
            value->setColor(healthy ? context_.palette.success : context_.palette.warning);
        });
    };
    addMetric(texts::metricCore, "coreCount", [vm] {
        int count = vm->corePermissionsReadyCount();
        // Healthy only when the count equals 2.
        return std::pair{std::to_string(count) + std::string(texts::ofTwo), count == 2};
    });
    addMetric(texts::metricComponents, "componentsCount", [vm] {
        int count = vm->componentsReadyCount();
        return std::pair{std::to_string(count) + std::string(texts::ofTwo), count == 2};
    });
    addMetric(texts::metricKeyChannel, "keyChannel", [vm] {
        return std::pair{vm->normalKeyChannelLabel(), vm->isNormalKeyChannelHealthy()};
    });
    column->addLayout(metrics);

    // rows() is called once to build the row widgets, and again by each row's refresher. A
    // refresher updates only its row's tag and status by index and does nothing if the list has
    // since shrunk. Titles, hints and buttons stay as built until structureKey forces a rebuild.
    auto addPermissionCard = [&](std::string_view title, std::function<std::vector<PermissionRowInfo>()> rows) {
        SectionCard card = makeCard(p, title, column);
        auto initial = rows();
        for (std::size_t i = 0; i < initial.size(); ++i) {
            const PermissionRowInfo& info = initial[i];
            if (card.count++ > 0) card.rows->addWidget(new Hairline(p, 14));
            auto* widget = new QWidget;
            // The count has already been incremented, so the first row is named "perm-1-" plus its
            // title.
            widget->setObjectName(qtText("perm-" + std::to_string(card.count) + "-" + std::string(info.title)));
            auto* stack = new QVBoxLayout(widget);
            stack->setContentsMargins(16, 10, 14, 10);
            stack->setSpacing(4);
            auto* line = new QHBoxLayout;
            line->setSpacing(8);
            auto* name = new PopoverLabel(veltaFont(13, QFont::DemiBold), p.text);
            name->setText(qtText(info.title));
            line->addWidget(name);
            VeltaBadge::Style tagStyle;
            tagStyle.background = p.fieldBg;
            tagStyle.foreground = p.inkSecondary;
            tagStyle.height = 18;
            tagStyle.fontSize = 10;
            tagStyle.padX = 6;
            auto* tag = new VeltaBadge(QString(), tagStyle);
            tag->setObjectName("tag");
            line->addWidget(tag);
            line->addStretch(1);
            auto* status = statusBadge(p, "status");
            line->addWidget(status);
            for (const auto& button : info.buttons) line->addWidget(permissionButton(p, button, vm, box));
            stack->addLayout(line);
            auto* hint = new WrappedText(qtText(info.hint), veltaFont(11.5), p.inkMuted);
            stack->addWidget(hint);
            card.rows->addWidget(widget);
            refreshers_.push_back([this, rows, i, tag, status] {
                auto current = rows();
                if (i >= current.size()) return;
                const PermissionRowInfo& now = current[i];
                // The tag is hidden whenever the current row has no tag text.
                tag->setVisible(!now.tag.empty());
                tag->setText(qtText(now.tag));
                setBadge(status, context_.palette, qtText(now.status),
                    now.healthy ? PopoverTone::success : PopoverTone::warning);
            });
        }
    };
    addPermissionCard(texts::cardPermissions, [vm] { return systemPermissionRows(*vm); });
    addPermissionCard(texts::cardComponents, [vm] { return componentRows(*vm); });

    SectionCard connection = makeCard(p, texts::cardConnection, column);
    {
        PrefRow row = addRow(connection, p, qtText(texts::rowPairing), "pairingRow");
        auto* hint = hintLabel(p, "pairingHint");
        row.hint->addWidget(hint);
        refreshers_.push_back([this, hint] {
            auto paired = pairingStatus(context_.viewModel);
            // A pairing status, when present, is shown in the success colour; otherwise the
            // default hint appears in the muted colour.
            hint->setText(qtText(paired ? *paired : std::string(texts::pairingHint)));
            hint->setColor(paired ? context_.palette.success : context_.palette.inkMuted);
        });
    }
    {
        PrefRow row = addRow(connection, p, qtText(texts::rowSystemBluetooth), "systemBluetoothRow");
        auto* button = glass(p, texts::systemBluetooth, "openSystemBluetooth");
        connect(button, &QAbstractButton::clicked, box, [vm] { raiseSettingsCallback(*vm, "openSystemBluetooth"); });
        row.controls->addWidget(button);
    }
    {
        PrefRow row = addRow(connection, p, qtText(texts::rowMonitors), "monitorsRow");
        auto* restart = glass(p, texts::restartMonitors, "restartMonitors", std::string(texts::restartSymbol));
        connect(restart, &QAbstractButton::clicked, box, [vm] { raiseSettingsCallback(*vm, "restartMonitors"); });
        auto* relaunch = glass(p, texts::relaunchApp, "relaunchApp");
        connect(relaunch, &QAbstractButton::clicked, box, [vm] { raiseSettingsCallback(*vm, "relaunchApp"); });
        row.controls->addWidget(restart);
        row.controls->addWidget(relaunch);
    }
    return box;
}

// --- General -------------------------------------------------------------------------------------

QWidget* SettingsPreferencesPage::generalSection()
{
    const VeltaPalette& p = context_.palette;
    RemoteBarViewModel* vm = &context_.viewModel;
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    SectionCard look = makeCard(p, texts::cardAppearance, column);
    {
        PrefRow row = addRow(look, p, qtText(texts::rowAppearance), "appearanceRow");
        std::vector<VeltaSegmentedOption> options;
        for (VeltaAppearanceMode mode : allVeltaAppearanceModes)
            options.push_back({qtText(rawValue(mode)), qtText(label(mode))});
        auto* modes = new VeltaSegmentedControl(p, std::move(options), false, true);
        modes->setObjectName("appearanceModes");
        modes->setFixedWidth(modes->sizeHint().width());
        // Maps the selected value back to a mode by comparing raw values; a value matching no mode
        // changes nothing.
        modes->onSelect = [vm](const QString& value) {
            for (VeltaAppearanceMode mode : allVeltaAppearanceModes)
                if (qtText(rawValue(mode)) == value) vm->setAppearance(mode);
        };
        row.controls->addWidget(modes);
        refreshers_.push_back(
            [this, modes] { modes->setSelection(qtText(rawValue(context_.viewModel.appearanceMode.get()))); });
    }
    {
        PrefRow row = addRow(look, p, qtText(texts::rowLaunchAtLogin), "launchAtLoginRow");
        auto* toggle = new VeltaSwitch(p);
        toggle->setObjectName("switch");
        toggle->onToggle = [vm, toggle](bool on) {
            vm->setLaunchAtLogin(on);
            // The switch shows what the login item really did.
            toggle->setOn(vm->launchAtLogin.get());
        };
        row.controls->addWidget(toggle);
        refreshers_.push_back([this, toggle] { toggle->setOn(context_.viewModel.launchAtLogin.get()); });
    }

    SectionCard keymap = makeCard(p, texts::cardKeymap, column);
    {
        PrefRow row = addRow(keymap, p, qtText(texts::rowConfigFile), "configFileRow");
        auto* hint = hintLabel(p, "configFileHint");
        hint->setLabelFont(veltaMonoFont(11.5));
        hint->setText(qtText(texts::configFileHint));
        row.hint->addWidget(hint);
        // Each button raises the settings callback with the same name as its object name.
        const std::pair<std::string_view, const char*> buttons[] = {{texts::importEllipsis, "importConfig"},
            {texts::exportEllipsis, "exportConfig"}, {texts::showInFinder, "openConfigFile"}};
        for (const auto& [title, callback] : buttons) {
            auto* button = glass(p, title, callback);
            std::string name = callback;
            connect(button, &QAbstractButton::clicked, box, [vm, name] { raiseSettingsCallback(*vm, name); });
            row.controls->addWidget(button);
        }
    }
    {
        PrefRow row = addRow(keymap, p, qtText(texts::rowResetAll), "resetRow");
        auto* reset = glass(p, texts::resetDefaults, "resetDefaults", {}, true);
        // Destructive style; the reset callback is raised only through requireConfirmation, with
        // the reset question.
        requireConfirmation(
            reset, qtText(texts::resetDefaultsQuestion), [vm] { raiseSettingsCallback(*vm, "resetDefaults"); });
        row.controls->addWidget(reset);
    }
    return box;
}

} // namespace tovaro
