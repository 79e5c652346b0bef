/*
 * Builds the fallback settings view: a fixed-width icon rail of page buttons on the left and a
 * page title beside the window buttons, painted over the ambient aurora background. Each rail
 * button navigates the view model when clicked. refresh() rebuilds the palette from the view
 * model's appearance mode and the stored system-dark and high-contrast flags, then restyles every
 * rail button, highlights the active page's button and retitles. The constructor subscribes
 * refresh to all view-model changes, and the destructor cancels those subscriptions so none
 * reaches a destroyed view.
 */
#include "ui/qt/SettingsShellView.h"

#include "ui/RemoteBarViewModel.h"
#include "ui/kit/VeltaAuroraBackground.h"
#include "ui/kit/VeltaFont.h"
#include "ui/kit/VeltaIconButton.h"
#include "ui/kit/VeltaMetrics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace tovaro {

namespace {

QString qtText(std::string_view text)
{
    // The explicit length lets views that are not null-terminated convert correctly.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool isDark(VeltaAppearanceMode mode, bool systemDark)
{
    // Only dark mode, or system mode while the system is dark, counts as dark.
    return mode == VeltaAppearanceMode::dark || (mode == VeltaAppearanceMode::system && systemDark);
}

} // namespace

SettingsShellView::SettingsShellView(RemoteBarViewModel& viewModel, QWidget* parent)
    : QWidget(parent)
    , viewModel_(viewModel)
    , palette_(isDark(viewModel.appearanceMode.get(), false), false)
{
    setObjectName("settingsShell");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // The rail starts below the title band, where the window buttons are.
    auto* rail = new QWidget(this);
    rail->setObjectName("pageRail");
    rail->setFixedWidth(railWidth);
    auto* column = new QVBoxLayout(rail);
    column->setContentsMargins(0, static_cast<int>(VeltaMetrics::toolbarHeight) + 8, 0, 16);
    column->setSpacing(10);
    // Buttons are kept in rail_ by page so that refresh and railButton can reach them.
    auto addButton = [&](RemoteBarPage page) {
        auto* button = new VeltaIconButton(palette_, std::string(symbol(page)), qtText(title(page)),
            VeltaIconButton::Options{.size = 38, .iconSize = 17}, rail);
        button->setObjectName(QString("rail-") + qtText(rawValue(page)));
        connect(button, &QAbstractButton::clicked, this, [this, page] { viewModel_.navigate(page); });
        column->addWidget(button, 0, Qt::AlignHCenter);
        rail_[page] = button;
    };
    for (RemoteBarPage page : primaryRemoteBarPages) addButton(page);
    // The stretch pushes the settings button to the bottom of the rail.
    column->addStretch(1);
    addButton(RemoteBarPage::settings);
    row->addWidget(rail);

    auto* page = new QWidget(this);
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(24, 0, 24, 24);
    title_ = new QLabel(page);
    title_->setObjectName("pageTitle");
    title_->setFont(veltaFont(20, QFont::DemiBold));
    title_->setFixedHeight(static_cast<int>(VeltaMetrics::toolbarHeight));
    title_->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    pageColumn->addWidget(title_);
    // The stretch keeps the title at the top of the page.
    pageColumn->addStretch(1);
    row->addWidget(page, 1);

    // refresh then runs on any published change, and the direct call applies the current state at
    // once.
    viewModel_.observeAll(subscriptions_, [this] { refresh(); });
    refresh();
}

SettingsShellView::~SettingsShellView()
{
    subscriptions_.cancelAll();
}

void SettingsShellView::setEnvironment(bool systemDark, bool highContrast)
{
    systemDark_ = systemDark;
    highContrast_ = highContrast;
    refresh();
}

QString SettingsShellView::pageTitle() const
{
    return title_->text();
}

VeltaIconButton* SettingsShellView::railButton(RemoteBarPage page) const
{
    auto found = rail_.find(page);
    // Pages without a rail button give nullptr.
    return found == rail_.end() ? nullptr : found->second;
}

void SettingsShellView::refresh()
{
    palette_ = VeltaPalette(isDark(viewModel_.appearanceMode.get(), systemDark_), highContrast_);
    const RemoteBarPage active = viewModel_.activePage.get();
    for (auto& [page, button] : rail_) {
        button->setVeltaPalette(palette_);
        button->setActive(page == active);
    }
    title_->setText(qtText(title(active)));
    QPalette colours = title_->palette();
    colours.setColor(QPalette::WindowText, palette_.text);
    title_->setPalette(colours);
    update();
}

void SettingsShellView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintVeltaAurora(painter, QRectF(rect()), palette_, true);
    // The rail's edge.
    painter.setPen(QPen(palette_.railSep, palette_.hairline()));
    // Half a hairline left of railWidth, so a line that wide ends exactly at the rail's edge: with
    // a hairline of 1, x is 63.5 and the line covers 63 to 64. It starts at the toolbar height,
    // leaving the title band without an edge.
    const double x = railWidth - palette_.hairline() / 2;
    painter.drawLine(QPointF(x, VeltaMetrics::toolbarHeight), QPointF(x, height()));
}

} // namespace tovaro
