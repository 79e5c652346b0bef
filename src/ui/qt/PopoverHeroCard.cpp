/*
 * Builds the popover's top card: the live remote tile, a column with the name, status line and
 * chips, and a trailing "more" menu button. refresh() reads the device info, remote state, hero
 * status, battery chip and detail chip from the view model and pushes them into the child widgets.
 * The constructor calls it once before the card is shown. The remote tile and every menu entry run
 * their PopoverCommand through perform(viewModel_, ...). BatteryChip is a painted widget local to
 * this card.
 */
#include "ui/qt/PopoverHeroCard.h"

#include "ui/RemoteBarViewModel.h"
#include "ui/kit/VeltaBadge.h"
#include "ui/kit/VeltaColor.h"
#include "ui/kit/VeltaFont.h"
#include "ui/kit/VeltaIconButton.h"
#include "ui/kit/VeltaLiveDot.h"
#include "ui/kit/VeltaPopupMenu.h"
#include "ui/qt/LiveMiniRemoteView.h"
#include "ui/qt/MenuBarPopoverLogic.h"
#include "ui/qt/MenuBarPopoverTexts.h"
#include "ui/qt/PopoverLabel.h"
#include "ui/qt/PopoverText.h"
#include "ui/qt/PopoverToneColor.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace tovaro {

// A capsule 17 points high with a small battery drawn to its level and the percentage, in the
// warning colour below 21 % and the success colour otherwise.
class PopoverHeroCard::BatteryChip : public QWidget {
public:
    explicit BatteryChip(const VeltaPalette& palette, QWidget* parent)
        : QWidget(parent)
        , palette_(palette)
    {
        setObjectName("batteryChip");
        setFont(veltaMonoFont(9.8, QFont::Medium));
        // A fixed policy keeps the chip at its sizeHint, which follows the text.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    void setChip(const tovaro::BatteryChip& chip)
    {
        chip_ = chip;
        // The number of digits changes the text's width, so the layout has to re-read sizeHint.
        updateGeometry();
        update();
    }
    // The colour follows the chip's low flag, not the percent itself.
    QColor levelColor() const { return chip_.low ? palette_.warning : palette_.success; }
    QString text() const { return QString::number(chip_.percent) + qtText(popoverTexts::batteryPercent); }
    QSize sizeHint() const override
    {
        // Left padding 6, then 16 for the battery (14 of shell plus the nub), a gap of 4, the
        // text, and right padding 6.
        double width = 6 + 16 + 4 + QFontMetricsF(font()).horizontalAdvance(text()) + 6;
        return QSize(static_cast<int>(std::ceil(width)), 17);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset by a quarter point so the capsule sits inside the 17-point height.
        QRectF area(0.25, 0.25, width() - 0.5, 16.5);
        QPainterPath capsule;
        // A corner radius of half the height gives fully round ends.
        capsule.addRoundedRect(area, area.height() / 2, area.height() / 2);
        painter.fillPath(capsule, palette_.fieldBg);
        QColor color = levelColor();
        // The battery: a 14 × 8 outline with a nub, filled to the level.
        QRectF shell(6, area.center().y() - 4, 14, 8);
        painter.setPen(QPen(veltaOpacity(color, 0.9), 1.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(shell, 2, 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        // The nub sits 0.8 to the right of the shell: 1.4 wide, 3 high, centred vertically.
        painter.drawRoundedRect(QRectF(shell.right() + 0.8, shell.center().y() - 1.5, 1.4, 3), 0.6, 0.6);
        // The inner width is 14 - 3 = 11, scaled by the percent: 50 % fills 5.5 and 0 % draws no
        // bar.
        double fill = (shell.width() - 3) * chip_.percent / 100.0;
        if (fill > 0)
            painter.drawRoundedRect(QRectF(shell.left() + 1.5, shell.top() + 1.5, fill, shell.height() - 3), 1, 1);
        painter.setPen(color);
        painter.setFont(font());
        painter.drawText(
            QRectF(shell.right() + 4, 0, width(), area.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    VeltaPalette palette_;
    // Until setChip is called it paints 0 % in the success colour.
    tovaro::BatteryChip chip_{0, false};
};

PopoverHeroCard::PopoverHeroCard(RemoteBarViewModel& viewModel, const VeltaPalette& palette, QWidget* parent)
    : VeltaCardSurface(palette, Kind::card, 16, parent)
    , viewModel_(viewModel)
    , palette_(palette)
{
    setObjectName("heroCard");
    auto* row = new QHBoxLayout(this);
    // The bottom margin also adds the surface's shadowMargin.
    row->setContentsMargins(6, 6, 10, 6 + static_cast<int>(shadowMargin));
    row->setSpacing(6);

    remote_ = new LiveMiniRemoteView(palette, this);
    remote_->setObjectName("liveRemote");
    remote_->setToolTip(qtText(popoverTexts::openOverviewHelp));
    // The tile opens the overview, the same command as the footer's open button.
    connect(remote_, &QAbstractButton::clicked, this, [this] { perform(viewModel_, PopoverCommand::openOverview); });
    row->addWidget(remote_, 0, Qt::AlignVCenter);

    auto* middle = new QVBoxLayout;
    middle->setSpacing(4);
    middle->setContentsMargins(0, 4, 0, 4);
    name_ = new PopoverLabel(veltaFont(14, QFont::DemiBold), palette.text);
    name_->setObjectName("deviceName");
    middle->addWidget(name_);

    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(4);
    // A muted, non-pulsing dot; refresh() sets its real colour and pulse.
    dot_ = new VeltaLiveDot(palette.inkMuted, 6, false);
    status_ = new PopoverLabel(veltaFont(11.5), palette.inkSecondary);
    status_->setObjectName("statusLine");
    statusRow->addWidget(dot_);
    // The stretch lets the status line take the leftover width and elide inside it.
    statusRow->addWidget(status_, 1);
    middle->addLayout(statusRow);

    auto* chips = new QHBoxLayout;
    chips->setSpacing(5);
    battery_ = new BatteryChip(palette, this);
    VeltaBadge::Style chipStyle;
    chipStyle.background = palette.fieldBg;
    chipStyle.foreground = palette.inkMuted;
    chipStyle.height = 17;
    chipStyle.padX = 6;
    chipStyle.fontSize = 9.8;
    // Starts with no text; refresh() sets its text and visibility.
    detail_ = new VeltaBadge(QString(), chipStyle);
    detail_->setObjectName("detailChip");
    chips->addWidget(battery_);
    chips->addWidget(detail_);
    // Keeps both chips at the left however wide the column gets.
    chips->addStretch(1);
    middle->addLayout(chips);
    row->addLayout(middle, 1);

    VeltaIconButtonOptions moreOptions;
    moreOptions.size = 25;
    auto* moreButton = new VeltaIconButton(palette, "ellipsis", QString(), moreOptions);
    moreButton->setObjectName("moreButton");
    VeltaPopupMenu::Options menuOptions;
    menuOptions.minWidth = 168;
    menuOptions.alignTrailing = true;
    more_ = new VeltaPopupMenu(
        palette, moreButton,
        [this] {
            std::vector<VeltaMenuEntry> entries;
            for (const auto& entry : popoverMoreEntries()) {
                // An entry without a command becomes a separator that carries only its id.
                if (!entry.command) {
                    entries.push_back(VeltaMenuEntry::separator(qtText(entry.id)));
                    continue;
                }
                // The command is copied so the callback holds its own value after this loop
                // iteration has ended.
                PopoverCommand command = *entry.command;
                entries.push_back(VeltaMenuEntry::item(qtText(entry.id), qtText(entry.title), std::string(entry.symbol),
                    [this, command] { perform(viewModel_, command); }));
            }
            return entries;
        },
        menuOptions, this);
    // The ellipsis button shows as active for as long as the menu is open.
    more_->onOpenChanged = [moreButton](bool open) { moreButton->setActive(open); };
    row->addWidget(more_, 0, Qt::AlignTop);
    refresh();
}

void PopoverHeroCard::refresh()
{
    const auto& device = viewModel_.deviceInfo.get();
    name_->setText(qtText(device.name));

    LiveMiniRemoteView::State remote;
    remote.connected = isRemoteReachable(viewModel_);
    remote.isStreaming = isMicLive(viewModel_);
    // Mouse mode comes from the view model's config, not from a live observable like the other
    // fields.
    remote.isMouseMode = viewModel_.config->mouseModeEnabled;
    remote.activeCode = viewModel_.lastActiveCode.get();
    remote_->setState(remote);

    HeroStatus status = heroStatus(viewModel_);
    dot_->setColor(toneColor(palette_, status.dotTone));
    dot_->setPulse(status.dotPulses);
    status_->setText(qtText(status.text));
    status_->setColor(toneColor(palette_, status.tone));
    // Each status style gets its own font. Emphasised and plain share the 11.5 size, and
    // monospaced and small are slightly smaller.
    switch (status.style) {
    case HeroStatus::Style::emphasised:
        status_->setLabelFont(veltaFont(11.5, QFont::DemiBold));
        break;
    case HeroStatus::Style::monospaced:
        status_->setLabelFont(veltaMonoFont(11));
        break;
    case HeroStatus::Style::plain:
        status_->setLabelFont(veltaFont(11.5));
        break;
    case HeroStatus::Style::small:
        status_->setLabelFont(veltaFont(10.8));
        break;
    }

    auto battery = batteryChip(viewModel_);
    battery_->setVisible(battery.has_value());
    // The chip is updated only while a battery value exists. A hidden chip keeps its previous
    // value.
    if (battery) battery_->setChip(*battery);

    auto detail = detailChip(viewModel_);
    detail_->setVisible(detail.has_value());
    if (detail) {
        // Starts from the badge's current style, so the colours and sizes set in the constructor
        // are kept. Only the monospaced flag changes, on for firmware text.
        VeltaBadge::Style style = detail_->badgeStyle();
        style.monospaced = detail->firmware;
        detail_->setStyle(style);
        detail_->setText(qtText(detail->text));
    }
}

} // namespace tovaro
