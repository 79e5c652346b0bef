/*
 * Shows a header row above a content area. The header holds two pills, a status label and an open
 * button; the content area holds either a cheat sheet or a list of recent signals. A pill click
 * calls toggleDrawer with the view model and the user defaults, then refresh reads openDrawerTab
 * and updates the pills, the label and the open button. The content is rebuilt only when the tab,
 * the shortcut pills or the signal rows differ from those last built, which are kept in shownTab_,
 * shownPills_ and shownRows_. The open button sends a command based on shownTab_.
 */
#include "ui/qt/PopoverDrawerSection.h"

#include "ui/RemoteBarViewModel.h"
#include "ui/kit/VeltaButtonContent.h"
#include "ui/kit/VeltaColor.h"
#include "ui/kit/VeltaFont.h"
#include "ui/kit/VeltaIconButton.h"
#include "ui/kit/VeltaSurfaces.h"
#include "ui/qt/KeymapGuideAsset.h"
#include "ui/qt/MenuBarPopoverTexts.h"
#include "ui/qt/PopoverLabel.h"
#include "ui/qt/PopoverText.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace tovaro {

// A capsule with a symbol and a title; accent-tinted while its tab is open.
class PopoverDrawerSection::DrawerPill : public QAbstractButton {
public:
    DrawerPill(const VeltaPalette& palette, std::string_view title, std::string symbol, QWidget* parent)
        : QAbstractButton(parent)
        , palette_(palette)
        , symbol_(std::move(symbol))
    {
        setText(qtText(title));
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        setFont(veltaFont(11.5, QFont::Medium));
        setFixedHeight(26);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // Public; refresh sets it and then calls update, since setting it does not repaint.
    bool active = false;
    // Content width plus 22, matching the 11-point insets on each side in paintEvent.
    QSize sizeHint() const override { return QSize(static_cast<int>(std::ceil(content().width() + 22)), 26); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(area, area.height() / 2, area.height() / 2);
        // The active fill wins over the hover fill.
        painter.fillPath(shape, active ? palette_.accentSoft : underMouse() ? palette_.fieldHover : palette_.fieldBg);
        painter.setPen(QPen(active ? veltaOpacity(palette_.accent, 0.5) : palette_.pillBorder, palette_.hairline()));
        painter.drawPath(shape);
        content().paint(painter, area.adjusted(11, 0, -11, 0), active ? palette_.accentSoftFg : palette_.inkSecondary);
    }

private:
    // Built fresh on each call, so sizeHint and paintEvent measure the same title, font and
    // symbol.
    VeltaButtonContent content() const
    {
        VeltaButtonContent content;
        content.title = text();
        content.leadingSymbol = symbol_;
        content.font = font();
        content.iconSize = 12;
        return content;
    }

    VeltaPalette palette_;
    std::string symbol_;
};

// The keymap picture as a plain button; while the pointer is over it, an overlay names what a
// click opens.
class PopoverDrawerSection::GuidePicture : public QAbstractButton {
public:
    GuidePicture(const VeltaPalette& palette, const QImage& image, QWidget* parent)
        : QAbstractButton(parent)
        , palette_(palette)
        , image_(image)
    {
        setObjectName("guidePicture");
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // A null or zero-width image gives height 0 and avoids dividing by zero.
        if (image_.isNull() || image_.width() == 0) return 0;
        // Keeps the aspect ratio: a 600x300 image at width 300 gives 150.
        return static_cast<int>(std::round(width * static_cast<double>(image_.height()) / image_.width()));
    }
    QSize sizeHint() const override { return QSize(300, heightForWidth(300)); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractButton::resizeEvent(event);
        // After each resize the height is pinned to match the new width.
        setFixedHeight(heightForWidth(width()));
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 10, 10);
        painter.setClipPath(shape);
        // The image fills the whole widget; it keeps its proportions only because the height
        // follows the width.
        painter.drawImage(QRectF(rect()), image_);
        if (underMouse()) {
            // The dark 42% overlay and the label appear only while the pointer is over the
            // picture.
            painter.fillRect(rect(), veltaColor(0x000000, 0.42));
            painter.setPen(Qt::white);
            painter.setFont(veltaFont(12, QFont::DemiBold));
            painter.drawText(QRectF(rect()), Qt::AlignCenter, qtText(popoverTexts::openInteractiveKeymap));
        }
    }

private:
    VeltaPalette palette_;
    QImage image_;
};

PopoverDrawerSection::PopoverDrawerSection(
    RemoteBarViewModel& viewModel, UserDefaults& defaults, const VeltaPalette& palette, QWidget* parent)
    : QWidget(parent)
    , viewModel_(viewModel)
    , defaults_(defaults)
    , palette_(palette)
{
    setObjectName("drawer");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    keymapPill_ = new DrawerPill(palette, popoverTexts::keymapPill, "map", this);
    keymapPill_->setObjectName("keymapPill");
    signalsPill_ = new DrawerPill(palette, popoverTexts::signalsPill, "waveform.path.ecg", this);
    signalsPill_->setObjectName("signalsPill");
    // Refreshes at once, so the pills and the content follow the click without waiting for an
    // outside refresh.
    connect(keymapPill_, &QAbstractButton::clicked, this, [this] {
        toggleDrawer(viewModel_, defaults_, PopoverDrawerTab::keymap);
        refresh();
    });
    connect(signalsPill_, &QAbstractButton::clicked, this, [this] {
        toggleDrawer(viewModel_, defaults_, PopoverDrawerTab::signals);
        refresh();
    });
    header->addWidget(keymapPill_);
    header->addWidget(signalsPill_);
    header->addSpacing(4);
    lastSignal_ = new PopoverLabel(veltaFont(10.8), palette.inkMuted);
    lastSignal_->setObjectName("lastSignal");
    header->addWidget(lastSignal_, 1);
    // Takes the room of the status text while a drawer is open.
    header->addStretch(0);
    VeltaIconButtonOptions openOptions;
    openOptions.size = 24;
    openOptions.iconSize = 11;
    openOptions.bordered = true;
    openButton_ = new VeltaIconButton(palette, "arrow.up.forward", QString(), openOptions, this);
    openButton_->setObjectName("drawerOpenButton");
    // The command is chosen at click time: the signals tab opens the diagnostics, any other tab
    // the overview.
    connect(openButton_, &QAbstractButton::clicked, this, [this] {
        perform(viewModel_,
            shownTab_ == PopoverDrawerTab::signals ? PopoverCommand::openDiagnostics : PopoverCommand::openOverview);
    });
    header->addWidget(openButton_);
    column->addLayout(header);

    content_ = new QVBoxLayout;
    content_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(content_);
    refresh();
}

void PopoverDrawerSection::refresh()
{
    PopoverDrawerTab tab = openDrawerTab(viewModel_, defaults_);
    // At most one pill is active; neither is active when the tab is none.
    keymapPill_->active = tab == PopoverDrawerTab::keymap;
    signalsPill_->active = tab == PopoverDrawerTab::signals;
    keymapPill_->update();
    signalsPill_->update();
    // The open button and the status label swap, so only one of them shows for each state.
    openButton_->setVisible(tab != PopoverDrawerTab::none);
    lastSignal_->setVisible(tab == PopoverDrawerTab::none);
    lastSignal_->setText(qtText(viewModel_.lastSignalText.get()));
    // The content follows the view model (bindings, log rows); it is rebuilt when what it shows
    // changes, not on every change of the view model.
    auto pills = tab == PopoverDrawerTab::keymap ? cheatSheet(viewModel_.config.get(), viewModel_.desktopFlavour)
                                                 : std::vector<ShortcutPill>{};
    auto rows = tab == PopoverDrawerTab::signals ? recentSignals(viewModel_) : std::vector<SignalRow>{};
    // Keeps the existing widgets when nothing changed. built_ makes the first call build even
    // though the default tab and the empty lists already match.
    if (built_ && tab == shownTab_ && pills == shownPills_ && rows == shownRows_) return;
    // Stored before rebuildContent, because makeCheatSheet and makeSignals build from these
    // members.
    shownPills_ = std::move(pills);
    shownRows_ = std::move(rows);
    rebuildContent(tab);
}

void PopoverDrawerSection::rebuildContent(PopoverDrawerTab tab)
{
    // The old body leaves the layout and hides at once, but is deleted later, after the current
    // event is done, e.g. a click coming from inside it.
    if (body_) {
        content_->removeWidget(body_);
        body_->hide();
        body_->deleteLater();
        body_ = nullptr;
    }
    // Updated here so the open button acts on the tab that is actually built.
    shownTab_ = tab;
    built_ = true;
    // For the none tab, body_ stays null and the content area is empty.
    if (tab == PopoverDrawerTab::keymap) body_ = makeCheatSheet();
    if (tab == PopoverDrawerTab::signals) body_ = makeSignals();
    if (body_) content_->addWidget(body_);
    updateGeometry();
}

QWidget* PopoverDrawerSection::makeCheatSheet()
{
    // Made without a parent; adding it to content_ reparents it.
    auto* sheet = new QWidget;
    sheet->setObjectName("cheatSheet");
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* pills = new QHBoxLayout;
    pills->setSpacing(6);
    for (const auto& pill : shownPills_) {
        // One card per shortcut pill, each with equal stretch.
        auto* card = new VeltaCardSurface(palette_, VeltaCardSurface::Kind::subCard, 10);
        card->setObjectName(QString("shortcut:%1").arg(qtText(pill.code)));
        auto* lines = new QVBoxLayout(card);
        lines->setContentsMargins(8, 5, 8, 6);
        lines->setSpacing(1);
        auto* label = new PopoverLabel(veltaFont(10, QFont::Medium), palette_.inkMuted);
        label->setText(qtText(pill.label));
        auto* summary = new PopoverLabel(veltaFont(11.5, QFont::DemiBold), palette_.text);
        summary->setObjectName("summary");
        summary->setText(qtText(pill.summary));
        lines->addWidget(label);
        lines->addWidget(summary);
        pills->addWidget(card, 1);
    }
    column->addLayout(pills);
    // The picture is added only when cachedPNG returns an image.
    if (const QImage* picture = KeymapGuideAsset::cachedPNG()) {
        auto* button = new GuidePicture(palette_, *picture, sheet);
        connect(button, &QAbstractButton::clicked, this, [this] { perform(viewModel_, PopoverCommand::openOverview); });
        column->addWidget(button);
    }
    return sheet;
}

QWidget* PopoverDrawerSection::makeSignals()
{
    auto* list = new VeltaCardSurface(palette_, VeltaCardSurface::Kind::subCard, 10);
    list->setObjectName("signalList");
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(9, 6, 9, 6);
    column->setSpacing(3);
    const auto& rows = shownRows_;
    // An empty row list shows a single placeholder line inside the card.
    if (rows.empty()) {
        auto* empty = new PopoverLabel(veltaFont(11), palette_.inkMuted);
        empty->setObjectName("noSignals");
        empty->setText(qtText(popoverTexts::noSignals));
        column->addWidget(empty);
        return list;
    }
    for (const auto& row : rows) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        auto* time = new PopoverLabel(veltaMonoFont(9.8), palette_.inkMuted);
        time->setText(qtText(row.time));
        auto* code = new PopoverLabel(veltaMonoFont(9.8, QFont::DemiBold), palette_.accentSoftFg);
        code->setText(qtText(row.code));
        // A fixed code column keeps the rows aligned.
        code->setFixedWidth(44);
        // Warning rows draw their event name in the warning colour.
        auto* event = new PopoverLabel(veltaFont(11, QFont::Medium), row.warning ? palette_.warning : palette_.text);
        event->setText(qtText(row.event));
        auto* summary = new PopoverLabel(veltaFont(10.5), palette_.inkMuted);
        summary->setText(qtText(row.summary));
        line->addWidget(time);
        line->addWidget(code);
        line->addWidget(event);
        // The summary takes the remaining width of the line.
        line->addWidget(summary, 1);
        column->addLayout(line);
    }
    return list;
}

} // namespace tovaro
