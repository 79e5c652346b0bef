/*
 * Builds the popover's bottom row: a button of status chips on the left, a stretch, then a quit
 * button and an open-main-window pill at the right. refresh() takes the chip list from
 * footerChips(viewModel_) and hands it to StatusChips, which measures and paints the chips itself.
 * The constructor calls refresh() once, so the row is filled before it is first shown. Each click
 * runs a PopoverCommand through perform(viewModel_, ...). This widget's event filter drives the
 * quit button's highlight from that button's Enter and Leave events.
 */
#include "ui/qt/PopoverFooterBar.h"

#include "ui/RemoteBarViewModel.h"
#include "ui/kit/VeltaButtonContent.h"
#include "ui/kit/VeltaFont.h"
#include "ui/kit/VeltaGlassButton.h"
#include "ui/kit/VeltaPrimaryPillButton.h"
#include "ui/qt/MenuBarPopoverLogic.h"
#include "ui/qt/MenuBarPopoverTexts.h"
#include "ui/qt/PopoverText.h"
#include "ui/qt/PopoverToneColor.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tovaro {

// Three chips, each a 5.5-point dot and a label, in one button.
class PopoverFooterBar::StatusChips : public QAbstractButton {
public:
    explicit StatusChips(const VeltaPalette& palette, QWidget* parent)
        : QAbstractButton(parent)
        , palette_(palette)
    {
        setObjectName("statusButton");
        setToolTip(qtText(popoverTexts::statusHelp));
        // Makes Qt repaint the button when the pointer enters or leaves it, which the underMouse()
        // background in paintEvent needs.
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        setFont(veltaFont(10.5, QFont::Medium));
        setFixedHeight(30);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    void setChips(std::vector<FooterChip> chips)
    {
        chips_ = std::move(chips);
        // The new labels change the natural width, so the layout has to ask for sizeHint again.
        updateGeometry();
        update();
    }
    const std::vector<FooterChip>& chips() const { return chips_; }
    QSize sizeHint() const override
    {
        double width = 8;
        // Adds 8 of left padding, then each chip's natural width followed by one gap.
        for (const auto& chip : chips_) width += content(chip).width() + gap;
        // Removes the trailing gap and adds 8 of right padding. Two chips 40 and 50 wide give 8 +
        // 49 + 59 - 9 + 8 = 115. With no chips the result is 7.
        return QSize(static_cast<int>(std::ceil(width - gap + 8)), 30);
    }
    // At its narrowest each chip keeps its dot and a little of its label; the buttons beside it
    // keep their whole titles.
    QSize minimumSizeHint() const override
    {
        // A chip at its narrowest is the dot (5.5), its spacing (4) and 14 of label, so 23.5.
        // Three chips need 16 + 70.5 + 18 = 104.5, rounded up to 105.
        const double each = 5.5 + 4 + minimumLabel;
        const double count = static_cast<double>(chips_.size());
        return QSize(static_cast<int>(std::ceil(16 + count * each + std::max(0.0, count - 1) * gap)), 30);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(palette_.rowHover);
            painter.drawRoundedRect(QRectF(rect()), 9, 9);
        }
        // Short of room, the widest labels give way first (elided in the middle): every chip is
        // cut to one common width, the largest that fits.
        std::vector<double> widths;
        for (const auto& chip : chips_) widths.push_back(content(chip).width());
        // The width left for chip content after 8 of padding on each side and the gaps between
        // chips.
        const double room = width() - 16 - std::max(0.0, static_cast<double>(chips_.size()) - 1) * gap;
        double cap = widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end());
        const auto total = [&](double limit) {
            double sum = 0;
            for (double w : widths) sum += std::min(w, limit);
            return sum;
        };
        // Widths 60, 40 and 30 in a room of 100 sum to 130, so the cap must shrink. The search
        // settles near 35, where 35 + 35 + 30 = 100.
        if (total(cap) > room) {
            double low = 0, high = cap;
            // Thirty halvings narrow [0, cap] to within cap/2^30. low always stays a cap whose
            // total fits the room.
            for (int step = 0; step < 30; ++step) {
                const double middle = (low + high) / 2;
                (total(middle) > room ? high : low) = middle;
            }
            // The cap never drops below the minimum chip width. A bar narrower than
            // minimumSizeHint therefore paints past its right edge instead of shrinking the chips
            // further.
            cap = std::max(low, 5.5 + 4 + minimumLabel);
        }
        double x = 8;
        for (size_t i = 0; i < chips_.size(); ++i) {
            auto item = content(chips_[i]);
            // Chips already narrower than the cap keep their natural width; only the wider ones
            // get a narrower rectangle.
            const double width = std::min(widths[i], cap);
            item.paint(painter, QRectF(x, 0, width, height()), palette_.inkSecondary);
            x += width + gap;
        }
    }

private:
    static constexpr double gap = 9;
    static constexpr double minimumLabel = 14;

    // Rebuilt on every call from the chip and the widget's current font, so sizeHint,
    // minimumSizeHint and paintEvent all measure the same content.
    VeltaButtonContent content(const FooterChip& chip) const
    {
        VeltaButtonContent item;
        item.title = qtText(chip.label);
        item.dotColor = toneColor(palette_, chip.dot);
        item.dotSize = 5.5;
        item.spacing = 4;
        item.font = font();
        return item;
    }

    // Copied at construction; nothing in this class replaces it afterwards.
    VeltaPalette palette_;
    std::vector<FooterChip> chips_;
};

PopoverFooterBar::PopoverFooterBar(RemoteBarViewModel& viewModel, const VeltaPalette& palette, QWidget* parent)
    : QWidget(parent)
    , viewModel_(viewModel)
{
    setObjectName("footer");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    status_ = new StatusChips(palette, this);
    // The status chips open the permission settings.
    connect(status_, &QAbstractButton::clicked, this, [this] { perform(viewModel_, PopoverCommand::openPermissions); });
    row->addWidget(status_);
    // The stretch pushes quit and open to the right edge. The chips keep their preferred width
    // until the row gets too narrow, then shrink towards minimumSizeHint.
    row->addStretch(1);

    VeltaGlassButtonOptions quitOptions;
    quitOptions.systemImage = "power";
    quitOptions.height = 30;
    quitOptions.padX = 10;
    quitOptions.fontSize = 11.5;
    quitOptions.capsule = true;
    quit_ = new VeltaGlassButton(palette, qtText(popoverTexts::quit), quitOptions, this);
    quit_->setObjectName("quitButton");
    quit_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    quit_->setToolTip(qtText(popoverTexts::quitHelp));
    // The filter lets eventFilter see the quit button's Enter and Leave events.
    quit_->installEventFilter(this);
    connect(quit_, &QAbstractButton::clicked, this, [this] { perform(viewModel_, PopoverCommand::quit); });
    row->addWidget(quit_);

    VeltaPrimaryPillButtonOptions openOptions;
    openOptions.systemImage = "macwindow";
    openOptions.height = 30;
    openOptions.padX = 12;
    openOptions.fontSize = 12;
    auto* open = new VeltaPrimaryPillButton(palette, qtText(popoverTexts::openMainWindow), openOptions, this);
    open->setObjectName("openMainWindow");
    open->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(open, &QAbstractButton::clicked, this, [this] { perform(viewModel_, PopoverCommand::openOverview); });
    row->addWidget(open);
    refresh();
}

void PopoverFooterBar::refresh()
{
    // Replaces the whole chip list. A change in the view model shows only after refresh() is
    // called again.
    status_->setChips(footerChips(viewModel_));
}

bool PopoverFooterBar::eventFilter(QObject* watched, QEvent* event)
{
    // Enter turns the highlight on and Leave turns it off. Other events and other watched objects
    // are left alone.
    if (watched == quit_ && (event->type() == QEvent::Enter || event->type() == QEvent::Leave))
        quit_->setHighlighted(event->type() == QEvent::Enter);
    // Passes the event on to the base implementation, so the button still receives and handles it.
    return QWidget::eventFilter(watched, event);
}

} // namespace tovaro
