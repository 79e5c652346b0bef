/*
 * Draws the settings window's icon rail: one button per primary page, then a divider and the
 * restart, appearance and settings buttons. An accent disc sits behind the active page's button,
 * and a floating title names the hovered one. Buttons are kept in buttons_ and found by id, which
 * is their page's raw value or a fixed name. refresh() reads the view model and palette to mark
 * the active button, set the badges and the appearance symbol, and slide the highlight, which
 * paintEvent then draws. Hover passes from each button through setHovered into the shared page
 * state and on to the HoverTitle, which moves into the rail's parent the first time it shows.
 */
#include "ui/qt/SettingsIconRail.h"

#include "ui/RemoteBarViewModel.h"
#include "ui/kit/VeltaColor.h"
#include "ui/kit/VeltaFadedRailDivider.h"
#include "ui/kit/VeltaFont.h"
#include "ui/kit/VeltaMetrics.h"
#include "ui/kit/VeltaMotion.h"
#include "ui/kit/VeltaSymbols.h"
#include "ui/qt/PopoverText.h"
#include "ui/qt/RemoteMiniGlyph.h"
#include "ui/qt/SettingsWindowTexts.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace tovaro {

namespace texts = settingsTexts;

// A round rail button that paints itself from the rail's palette and reports enter and leave to
// the rail, which keeps the hover state.
class SettingsIconRail::RailButton : public QAbstractButton {
public:
    RailButton(SettingsIconRail& rail, std::string id, std::string symbol, bool glyph)
        : QAbstractButton(&rail)
        , rail_(rail)
        , id_(std::move(id))
        , symbol_(std::move(symbol))
        , glyph_(glyph)
    {
        setObjectName(QString::fromStdString("rail-" + id_));
        setFixedSize(buttonSize, buttonSize);
        setCursor(Qt::PointingHandCursor);
        // WA_Hover makes the button repaint on enter and leave, which paintEvent needs because it
        // draws differently under the mouse.
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::TabFocus);
    }

    const std::string& id() const { return id_; }
    void setSymbol(std::string symbol)
    {
        symbol_ = std::move(symbol);
        update();
    }
    void setActive(bool active)
    {
        active_ = active;
        update();
    }
    bool isActive() const { return active_; }
    void setBadge(std::optional<QColor> badge)
    {
        badge_ = badge;
        update();
    }
    std::optional<QColor> badge() const { return badge_; }

protected:
    void enterEvent(QEnterEvent* event) override
    {
        QAbstractButton::enterEvent(event);
        // The rail, not the button, decides what counts as hovered; see setHovered.
        rail_.setHovered(id_, true);
    }
    void leaveEvent(QEvent* event) override
    {
        QAbstractButton::leaveEvent(event);
        rail_.setHovered(id_, false);
    }
    void paintEvent(QPaintEvent*) override
    {
        const VeltaPalette& p = rail_.context_.palette;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QRectF area = QRectF(rect()).adjusted(3, 3, -3, -3);
        // The hover disc is skipped on the active button, because the rail's highlight is already
        // drawn behind it.
        if (underMouse() && !active_) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(p.rowHover);
            painter.drawEllipse(area);
        }
        // Ink is chosen in this order: active, then hovered, then resting.
        QColor ink = active_ ? p.accentSoftFg : underMouse() ? p.text : p.inkSecondary;
        QRectF icon(0, 0, 19, 19);
        icon.moveCenter(area.center());
        // The remote glyph gets a 21 × 21 box, one point larger on every side than the symbols
        // get.
        if (glyph_)
            paintRemoteMiniGlyph(painter, icon.adjusted(-1, -1, 1, 1), active_, ink);
        else
            paintVeltaSymbol(painter, symbol_, icon, ink);
        if (badge_) {
            // The 8-point badge dot sits in the top-right corner of the inset area. Its 1.5 ring,
            // white on a light palette or a fixed dark colour on a dark one, separates it from the
            // icon.
            QRectF dot(area.right() - 9, area.top() + 3, 8, 8);
            painter.setPen(QPen(p.dark ? veltaColor(0x15171C) : QColor(Qt::white), 1.5));
            painter.setBrush(*badge_);
            painter.drawEllipse(dot);
        }
    }

private:
    SettingsIconRail& rail_;
    std::string id_;
    std::string symbol_;
    bool glyph_;
    bool active_ = false;
    std::optional<QColor> badge_;
};

// The title of the hovered button, in a small bubble beside the rail.
class SettingsIconRail::HoverTitle : public QWidget {
public:
    HoverTitle(const VeltaPalette& palette, QWidget* parent)
        : QWidget(parent)
        , palette_(palette)
    {
        setObjectName("railHoverTitle");
        // Mouse events pass through the bubble, so it never takes hover or clicks from the widgets
        // under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFont(veltaFont(11.5, QFont::Medium));
    }
    QString text;
    QSize sizeHint() const override
    {
        QFontMetricsF metrics(font());
        // The size is the text's width plus 10 points of padding on each side, and 26 points high.
        return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(text))) + 20, 26);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(palette_.popoverBorder, palette_.hairline()));
        painter.setBrush(palette_.dialogBg);
        painter.drawRoundedRect(area, 8, 8);
        painter.setPen(palette_.text);
        painter.drawText(area, Qt::AlignCenter, text);
    }

private:
    VeltaPalette palette_;
};

SettingsIconRail::SettingsIconRail(SettingsPageContext& context, QWidget* parent)
    : QWidget(parent)
    , context_(context)
    , slide_(new QVariantAnimation(this))
{
    setObjectName("iconRail");
    setFixedWidth(railWidth);
    auto* column = new QVBoxLayout(this);
    // The left margin centres each button in the rail, and the top margin leaves room for the
    // toolbar.
    column->setContentsMargins((railWidth - buttonSize) / 2, static_cast<int>(VeltaMetrics::toolbarHeight), 0, 14);
    column->setSpacing(8);
    for (RemoteBarPage page : primaryRemoteBarPages) {
        // Only the overview page's button draws the remote glyph; the others draw their page's
        // symbol.
        auto* button = add(std::string(rawValue(page)), std::string(symbol(page)), page == RemoteBarPage::overview);
        connect(button, &QAbstractButton::clicked, this, [this, page] { context_.viewModel.navigate(page); });
        button->setToolTip(qtText(title(page)));
        column->addWidget(button);
    }
    column->addStretch(1);
    auto* divider = new VeltaFadedRailDivider(context.palette);
    divider->setFixedWidth(buttonSize - 8);
    column->addWidget(divider, 0, Qt::AlignHCenter);

    auto* restart = add("restart", std::string(texts::restartSymbol), false);
    restart->setToolTip(qtText(texts::restartMonitors));
    connect(restart, &QAbstractButton::clicked, this, [this] {
        if (context_.viewModel.onRestartMonitors) context_.viewModel.onRestartMonitors();
    });
    column->addWidget(restart);

    // The appearance button starts with no symbol; refresh() sets the symbol and tooltip from the
    // palette.
    auto* appearance = add("appearance", "", false);
    connect(appearance, &QAbstractButton::clicked, this, [this] {
        context_.viewModel.setAppearance(
            context_.palette.dark ? VeltaAppearanceMode::light : VeltaAppearanceMode::dark);
    });
    column->addWidget(appearance);

    auto* settings
        = add(std::string(rawValue(RemoteBarPage::settings)), std::string(symbol(RemoteBarPage::settings)), false);
    settings->setToolTip(qtText(title(RemoteBarPage::settings)));
    // Clicking settings while already on settings goes back instead of opening it again.
    connect(settings, &QAbstractButton::clicked, this, [this] {
        auto& vm = context_.viewModel;
        if (vm.activePage.get() == RemoteBarPage::settings)
            vm.returnFromSettings();
        else
            vm.navigate(RemoteBarPage::settings);
    });
    column->addWidget(settings);

    // Owned by the rail until it first floats over the page beside it.
    hoverTitle_ = new HoverTitle(context.palette, this);
    hoverTitle_->hide();

    slide_->setDuration(180);
    slide_->setEasingCurve(QEasingCurve::OutCubic);
    // The highlight follows each animation step; paintEvent reads highlight_ while the slide runs.
    connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        highlight_ = value.toRectF();
        update();
    });
    // refresh() runs last, after all buttons exist, because it uses the ones it looks up as
    // "appearance", "diagnostics" and "settings" without a null check.
    refresh();
}

SettingsIconRail::RailButton* SettingsIconRail::add(const std::string& id, std::string symbol, bool glyph)
{
    // The button is a child of the rail from the start; the caller adds it to the layout.
    auto* button = new RailButton(*this, id, std::move(symbol), glyph);
    buttons_.push_back(button);
    return button;
}

QAbstractButton* SettingsIconRail::button(const std::string& id) const
{
    // A linear search: with duplicate ids the first one added wins, and an unknown id gives
    // nullptr.
    for (auto* button : buttons_)
        if (button->id() == id) return button;
    return nullptr;
}

QRectF SettingsIconRail::highlightRect() const
{
    return highlight_;
}

QString SettingsIconRail::hoverTitle() const
{
    // Returns empty whenever the bubble is hidden, even if it still holds an older text.
    return hoverTitle_->isVisible() ? hoverTitle_->text : QString();
}

void SettingsIconRail::refresh()
{
    const auto& vm = context_.viewModel;
    const VeltaPalette& p = context_.palette;
    std::string active(rawValue(vm.activePage.get()));
    RailButton* activeButton = nullptr;
    for (auto* button : buttons_) {
        // A button becomes active only when its id equals the active page's raw value.
        bool isActive = button->id() == active;
        button->setActive(isActive);
        if (isActive) activeButton = button;
    }
    auto* appearance = static_cast<RailButton*>(button("appearance"));
    appearance->setSymbol(std::string(p.dark ? texts::darkSymbol : texts::lightSymbol));
    appearance->setToolTip(qtText(p.dark ? texts::toLight : texts::toDark));

    auto* diagnostics = static_cast<RailButton*>(button("diagnostics"));
    switch (diagnosticsBadge(vm)) {
    case RailBadge::live:
        diagnostics->setBadge(p.live);
        break;
    case RailBadge::warning:
        diagnostics->setBadge(p.warning);
        break;
    case RailBadge::none:
        diagnostics->setBadge(std::nullopt);
        break;
    }
    auto* settings = static_cast<RailButton*>(button("settings"));
    // The settings button's badge warns of a permission issue.
    settings->setBadge(vm.hasPermissionIssue() ? std::optional<QColor>(p.warning) : std::nullopt);

    if (activeButton) {
        // Laid out or not yet: the button's place in the column.
        if (layout()) layout()->activate();
        // The target is the button's rectangle inset by 3, the same circle the button uses for its
        // hover disc.
        slideHighlight(QRectF(activeButton->geometry()).adjusted(3, 3, -3, -3));
    }
}

void SettingsIconRail::slideHighlight(QRectF target)
{
    // An unchanged target leaves a running slide alone.
    if (target == highlightTarget_) return;
    highlightTarget_ = target;
    slide_->stop();
    // The highlight jumps instead of sliding when motion is reduced, when the rail is hidden, or
    // when there is no highlight yet to slide from, as on the first refresh.
    if (VeltaMotion::reduceMotion() || !isVisible() || highlight_.isNull()) {
        highlight_ = target;
        update();
        return;
    }
    // The slide starts from wherever highlight_ is, so a slide interrupted halfway continues from
    // that point.
    slide_->setStartValue(highlight_);
    slide_->setEndValue(target);
    slide_->start();
}

void SettingsIconRail::setHovered(const std::string& id, bool hovered)
{
    // A leave clears the stored id only if it still names this button. When the mouse moves from A
    // to B and B's enter arrives before A's leave, B stays hovered.
    if (hovered)
        context_.state.hoveredRailID = id;
    else if (context_.state.hoveredRailID == id)
        context_.state.hoveredRailID.reset();
    QWidget* host = parentWidget();
    // With nothing hovered, or no parent to float in, the bubble is hidden.
    if (!context_.state.hoveredRailID || !host) {
        hoverTitle_->hide();
        return;
    }
    auto* button = this->button(*context_.state.hoveredRailID);
    if (!button) return;
    // The title floats beside the rail, over the page.
    if (hoverTitle_->parentWidget() != host) hoverTitle_->setParent(host);
    hoverTitle_->text = button->toolTip();
    QSize size = hoverTitle_->sizeHint();
    // The bubble is placed 6 points right of the button and centred on it vertically, in the
    // parent's coordinates.
    QPoint at = button->mapTo(host, QPoint(button->width() + 6, (button->height() - size.height()) / 2));
    hoverTitle_->setGeometry(QRect(at, size));
    hoverTitle_->show();
    // Raised so that siblings added later do not cover it.
    hoverTitle_->raise();
    hoverTitle_->update();
}

void SettingsIconRail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const VeltaPalette& p = context_.palette;
    painter.fillRect(rect(), p.sidebarBg);
    painter.setPen(QPen(p.sidebarBorder, p.hairline()));
    // The border line sits a quarter point inside the right edge.
    painter.drawLine(QPointF(width() - 0.25, 0), QPointF(width() - 0.25, height()));
    // While it slides the highlight is where the animation has it, otherwise on the active button
    // wherever the layout has put it.
    QRectF highlight = highlight_;
    // When no slide runs, the highlight comes from the active button's current geometry, so it
    // follows relayouts such as window resizes without a refresh.
    if (slide_->state() != QAbstractAnimation::Running) {
        std::string active(rawValue(context_.viewModel.activePage.get()));
        if (auto* button = this->button(active)) highlight = QRectF(button->geometry()).adjusted(3, 3, -3, -3);
    }
    // A null rectangle, as before any button has been active, draws nothing.
    if (!highlight.isNull()) {
        painter.setPen(QPen(veltaOpacity(p.accent, 0.35), p.hairline()));
        painter.setBrush(p.accentSoft);
        painter.drawEllipse(highlight);
    }
}

} // namespace tovaro
