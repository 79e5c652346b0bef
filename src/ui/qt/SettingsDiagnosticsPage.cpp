/*
 * Builds the diagnostics page and keeps it current through refresh(). The constructor lays out the
 * metric cards, the input strip, the log toolbar and the log table. For the cards and the strip it
 * stores closures in refreshers_ that capture their widgets and re-read the view model. refresh()
 * runs those closures, refilters the log by the channel saved in the shared page state, and
 * updates the row count, table, filter and copy button. The copied mark also lives in that shared
 * state: copyReport sets it and arms copiedReset_ to clear it, and the destructor clears it if the
 * page goes first.
 */
#include "ui/qt/SettingsDiagnosticsPage.h"

#include "core/MainQueue.h"
#include "ui/RemoteBarViewModel.h"
#include "ui/kit/VeltaBadge.h"
#include "ui/kit/VeltaColor.h"
#include "ui/kit/VeltaFont.h"
#include "ui/kit/VeltaGlassButton.h"
#include "ui/kit/VeltaIconButton.h"
#include "ui/kit/VeltaLiveDot.h"
#include "ui/kit/VeltaScrollView.h"
#include "ui/kit/VeltaSegmentedControl.h"
#include "ui/kit/VeltaSurfaces.h"
#include "ui/kit/VeltaSymbols.h"
#include "ui/qt/PopoverLabel.h"
#include "ui/qt/PopoverText.h"
#include "ui/qt/PopoverToneColor.h"
#include "ui/qt/SettingsWidgets.h"
#include "ui/qt/SettingsWindowTexts.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <array>

namespace tovaro {

namespace texts = settingsTexts;

namespace {

constexpr double copiedSeconds = 1.4;

// One table column: its header text, its fixed width in points, and whether its cells use the
// monospaced font.
struct Column {
    std::string_view title;
    double width; // 0: the rest
    bool monospaced;
};

// The order here must match the order of the cells built in paintEvent. The fixed widths add up to
// 432, and the summary column takes what is left.
constexpr std::array<Column, 6> columns{{
    {texts::columnTime, 82, true},
    {texts::columnChannel, 78, false},
    {texts::columnCode, 68, true},
    {texts::columnRaw, 92, true},
    {texts::columnEvent, 112, false},
    {texts::columnSummary, 0, false},
}};

constexpr double tablePadX = 14;

} // namespace

// --- Log table ---------------------------------------------------------------------------------

SignalLogTable::SignalLogTable(const VeltaPalette& palette, QWidget* parent)
    : QWidget(parent)
    , palette_(palette)
{
    setObjectName("logTable");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Height is fixed from the rows so the scroll view can size the page; width is left to the
    // layout, with 600 only as a hint.
    setFixedHeight(sizeHint().height());
}

void SignalLogTable::setRows(std::vector<SignalLogEntry> rows)
{
    // Identical rows change nothing, so repeated refreshes of an unchanged log skip the relayout
    // and repaint.
    if (rows == rows_) return;
    rows_ = std::move(rows);
    // The height follows the row count, so the page grows and the scroll view scrolls.
    setFixedHeight(sizeHint().height());
    update();
}

QSize SignalLogTable::sizeHint() const
{
    // An empty table is 30 + 150 = 180 high; three rows give 30 + 3 × 26 + 6 = 114. The extra 6
    // leaves 3 above the first row and 3 below the last.
    double body = rows_.empty() ? emptyHeight : rows_.size() * rowHeight + 6;
    return QSize(600, static_cast<int>(std::ceil(headerHeight + body)));
}

void SignalLogTable::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const VeltaPalette& p = palette_;
    QFont headerFont = veltaFont(11, QFont::DemiBold);
    QFont textFont = veltaFont(11.5);
    QFont monoFont = veltaMonoFont(11);

    // Column edges.
    std::array<double, columns.size() + 1> edges{};
    edges[0] = tablePadX;
    for (std::size_t i = 0; i < columns.size(); ++i)
        edges[i + 1] = columns[i].width > 0 ? edges[i] + columns[i].width : width() - tablePadX;

    painter.setFont(headerFont);
    painter.setPen(p.inkMuted);
    // Header text stops 6 points short of the next edge.
    for (std::size_t i = 0; i < columns.size(); ++i)
        painter.drawText(QRectF(edges[i], 0, edges[i + 1] - edges[i] - 6, headerHeight),
            Qt::AlignVCenter | Qt::AlignLeft, qtText(columns[i].title));
    painter.setPen(QPen(p.cardHairline, p.hairline()));
    // The rule under the header reaches 4 points past the side padding on both ends.
    painter.drawLine(QPointF(tablePadX - 4, headerHeight - 0.5), QPointF(width() - tablePadX + 4, headerHeight - 0.5));

    // With no rows, only the waiting symbol and text are drawn in the 150-point body.
    if (rows_.empty()) {
        QRectF body(0, headerHeight, width(), emptyHeight);
        paintVeltaSymbol(
            painter, texts::waitingSymbol, QRectF(body.center().x() - 14, body.top() + 38, 28, 28), p.inkMuted);
        painter.setFont(veltaFont(12.5));
        painter.setPen(p.inkMuted);
        painter.drawText(
            QRectF(body.left(), body.top() + 74, body.width(), 22), Qt::AlignCenter, qtText(texts::waitingForSignals));
        return;
    }

    QRect dirty = event->rect();
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        double top = headerHeight + 3 + r * rowHeight;
        // Only rows crossing the area to repaint are drawn. Row r starts at 33 + 26r, so with a
        // dirty rect from y 100 to 140, rows 2 to 4 are drawn and the rest are skipped.
        if (top > dirty.bottom() || top + rowHeight < dirty.top()) continue;
        const SignalLogEntry& row = rows_[r];
        // The warning band runs from 8 to width − 8, which is 6 points beyond the text columns on
        // each side, with a 1-point gap above and below.
        QRectF band(tablePadX - 6, top + 1, width() - 2 * (tablePadX - 6), rowHeight - 2);
        if (row.isWarning) {
            QPainterPath shape;
            shape.addRoundedRect(band, 6, 6);
            painter.fillPath(shape, veltaOpacity(p.warningBg, 0.45));
        }
        // The cells follow the order of `columns`: time, channel, code, raw hex, event, summary.
        const std::string cells[] = {clockTime(row.timestamp), std::string(rawValue(row.channel)), row.code, row.rawHex,
            row.event, row.actionSummary};
        for (std::size_t i = 0; i < columns.size(); ++i) {
            QFont font = columns[i].monospaced ? monoFont : textFont;
            painter.setFont(font);
            // Time and raw bytes are muted, the summary uses the secondary ink, and the rest use
            // plain text. On warning rows the event cell takes the warning colour.
            QColor color = i == 0 || i == 3 ? p.inkMuted : i == 5 ? p.inkSecondary : p.text;
            if (i == 4 && row.isWarning) color = p.warning;
            painter.setPen(color);
            // Each cell stops 8 points short of the next edge, and over-long text is cut with an
            // ellipsis on the right.
            double cellWidth = edges[i + 1] - edges[i] - 8;
            painter.drawText(QRectF(edges[i], top, cellWidth, rowHeight), Qt::AlignVCenter | Qt::AlignLeft,
                QFontMetricsF(font).elidedText(qtText(cells[i]), Qt::ElideRight, cellWidth));
        }
    }
}

// --- Page --------------------------------------------------------------------------------------

SettingsDiagnosticsPage::SettingsDiagnosticsPage(SettingsPageContext& context, QWidget* parent)
    : QWidget(parent)
    , context_(context)
{
    setObjectName("diagnosticsPage");
    const VeltaPalette& p = context.palette;
    RemoteBarViewModel* vm = &context.viewModel;
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 12, 0, 0);
    page->setSpacing(0);
    auto* title = new PopoverLabel(veltaFont(20, QFont::DemiBold), p.text);
    title->setObjectName("pageTitle");
    title->setText(qtText(tovaro::title(RemoteBarPage::diagnostics)));
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(24, 0, 24, 0);
    titleRow->addWidget(title);
    page->addLayout(titleRow);

    auto* scroll = new VeltaScrollView(p, {24, 24, 24}, true);
    scroll->setObjectName("diagnosticsScroll");
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // Metric cards.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    // Each metric gets a card in a grid four cards wide; index 5 goes to row 1, column 1.
    auto metrics = diagnosticsMetrics(context.viewModel);
    for (std::size_t i = 0; i < metrics.size(); ++i) {
        auto* card = new VeltaCardSurface(p, VeltaCardSurface::Kind::card, 13);
        card->setObjectName(QString("metric%1").arg(i));
        card->setElevated(false);
        auto* box = new QVBoxLayout(card);
        box->setContentsMargins(14, 10, 14, 11);
        box->setSpacing(4);
        auto* label = new PopoverLabel(veltaFont(11, QFont::Medium), p.inkMuted);
        label->setText(qtText(metrics[i].label));
        box->addWidget(label);
        auto* valueRow = new QHBoxLayout;
        valueRow->setSpacing(6);
        auto* dot = new StatusDot(p.inkMuted, 7);
        auto* value = new PopoverLabel(veltaFont(15, QFont::DemiBold), p.text, Qt::ElideMiddle);
        value->setObjectName("metricValue");
        valueRow->addWidget(dot);
        valueRow->addWidget(value, 1);
        box->addLayout(valueRow);
        grid->addWidget(card, static_cast<int>(i / 4), static_cast<int>(i % 4));
        // Each refresher recomputes the whole metric list and reads its own index i, so
        // diagnosticsMetrics must keep returning at least as many cells as it did here.
        refreshers_.push_back([this, i, dot, value, card] {
            auto cells = diagnosticsMetrics(context_.viewModel);
            const MetricCell& cell = cells[i];
            value->setText(qtText(cell.value));
            value->setColor(toneColor(context_.palette, cell.tone));
            // The dot shows only for cells that carry a dot tone.
            dot->setVisible(cell.dot.has_value());
            if (cell.dot) dot->setColor(toneColor(context_.palette, *cell.dot));
            card->setProperty("flagged", cell.flagged);
        });
    }
    column->addLayout(grid);

    // Input strip.
    auto* strip = new VeltaCardSurface(p, VeltaCardSurface::Kind::card, 13);
    strip->setObjectName("inputStrip");
    strip->setElevated(false);
    auto* stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(14, 8, 10, 8);
    stripRow->setSpacing(8);
    auto* live = new VeltaLiveDot(p.success, 7, false);
    stripRow->addWidget(live);
    auto* input = new PopoverLabel(veltaFont(12.5, QFont::Medium), p.text, Qt::ElideMiddle);
    input->setObjectName("inputText");
    stripRow->addWidget(input, 1);
    VeltaBadge::Style dcStyle;
    dcStyle.background = p.warningBg;
    dcStyle.foreground = p.warning;
    dcStyle.systemImage = std::string(texts::warningSymbol);
    auto* dc = new VeltaBadge(QString(), dcStyle);
    dc->setObjectName("dcBadge");
    stripRow->addWidget(dc);
    VeltaGlassButtonOptions audioOptions;
    audioOptions.trailingImage = std::string(texts::chevronRight);
    audioOptions.height = 28;
    auto* audio = new VeltaGlassButton(p, qtText(texts::audioSettings), audioOptions);
    audio->setObjectName("audioSettings");
    audio->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(audio, &QAbstractButton::clicked, this,
        [vm] { vm->navigate(RemoteBarPage::settings, RemoteSettingsSection::audio); });
    stripRow->addWidget(audio);
    column->addWidget(strip);
    // While the microphone streams, the live dot pulses in the live colour; otherwise it stays
    // still in the success colour. The text joins the default-input label, the device name and the
    // gain. The badge shows only when the DC offset is flagged, though its text is updated either
    // way.
    refreshers_.push_back([this, live, input, dc] {
        const auto& model = context_.viewModel;
        const VeltaPalette& palette = context_.palette;
        bool streaming = model.isMicStreaming.get();
        live->setColor(streaming ? palette.live : palette.success);
        live->setPulse(streaming);
        input->setText(qtText(std::string(texts::defaultInput) + std::string(texts::joiner)
            + model.currentDefaultInputName.get() + std::string(texts::joiner) + gainText(model.config->micGain)));
        dc->setVisible(isDCOffsetFlagged(model));
        dc->setText(qtText(std::string(texts::dcBadgePrefix) + percentText(model.micDCOffset.get())));
    });

    // Log toolbar.
    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(8);
    std::vector<VeltaSegmentedOption> options;
    for (const auto& filter : diagnosticsChannelFilters())
        options.push_back({qtText(filter.value), qtText(filter.title)});
    channels_ = new VeltaSegmentedControl(p, std::move(options), false, true);
    channels_->setObjectName("channelFilter");
    // The control is fixed to its own preferred width, so the stretch after it takes the free
    // space.
    channels_->setFixedWidth(channels_->sizeHint().width());
    // The selection is read from the shared page state, so the chosen channel survives this page
    // being rebuilt.
    channels_->setSelection(qtText(context.state.diagChannelFilter));
    // A pick is saved to the shared state first, because refresh() filters by the saved value.
    channels_->onSelect = [this](const QString& value) {
        context_.state.diagChannelFilter = value.toStdString();
        refresh();
    };
    toolbar->addWidget(channels_);
    toolbar->addStretch(1);
    rowCount_ = new PopoverLabel(veltaMonoFont(11.5), p.inkMuted);
    rowCount_->setObjectName("rowCount");
    toolbar->addWidget(rowCount_);
    VeltaIconButtonOptions iconOptions;
    iconOptions.size = 28;
    iconOptions.iconSize = 12.5;
    iconOptions.bordered = true;
    copy_ = new VeltaIconButton(p, std::string(texts::copySymbol), qtText(texts::copyReport), iconOptions);
    copy_->setObjectName("copyReport");
    connect(copy_, &QAbstractButton::clicked, this, [this] { copyReport(); });
    clear_ = new VeltaIconButton(p, std::string(texts::clearSymbolTrash), qtText(texts::clearLog), iconOptions);
    clear_->setObjectName("clearLog");
    connect(clear_, &QAbstractButton::clicked, this, [vm] { vm->clearLogs(); });
    auto* restart = new VeltaIconButton(p, std::string(texts::restartSymbol), qtText(texts::restartAll), iconOptions);
    restart->setObjectName("restartMonitors");
    connect(restart, &QAbstractButton::clicked, this, [vm] { raiseSettingsCallback(*vm, "restartMonitors"); });
    toolbar->addWidget(copy_);
    toolbar->addWidget(clear_);
    toolbar->addWidget(restart);
    column->addLayout(toolbar);

    auto* tableCard = new VeltaCardSurface(p, VeltaCardSurface::Kind::card, 14);
    tableCard->setElevated(false);
    auto* tableBox = new QVBoxLayout(tableCard);
    tableBox->setContentsMargins(0, 2, 0, 4);
    table_ = new SignalLogTable(p);
    tableBox->addWidget(table_);
    column->addWidget(tableCard);
    column->addStretch(1);

    scroll->setContent(content);
    page->addWidget(scroll, 1);
    // refresh() dereferences channels_, rowCount_, table_, copy_ and clear_, so it can run only
    // after all of them exist.
    refresh();
}

SettingsDiagnosticsPage::~SettingsDiagnosticsPage()
{
    // The mark goes with the page that would have taken it back.
    if (copiedReset_.isPending()) context_.state.copiedDiagRecently = false;
    copiedReset_.cancel();
}

void SettingsDiagnosticsPage::copyReport()
{
    // The clipboard given in the services comes first, then the application's. With neither,
    // nothing is copied, but the copied mark is still set.
    QClipboard* clipboard = context_.services.clipboard ? context_.services.clipboard : QGuiApplication::clipboard();
    if (clipboard) {
        clipboard->clear();
        clipboard->setText(qtText(context_.viewModel.diagnosticSummaryText()));
    }
    context_.state.copiedDiagRecently = true;
    // Any earlier reset is cancelled, so a second copy restarts the window: copies at 0 s and 1.0
    // s clear the mark at 2.4 s, not at 1.4 s.
    copiedReset_.cancel();
    auto reset = [this] {
        context_.state.copiedDiagRecently = false;
        refresh();
    };
    // With the services' queue, the reset is held in copiedReset_ where the destructor can cancel
    // it; without one, a single-shot timer tied to this page is used.
    if (context_.services.queue)
        copiedReset_ = context_.services.queue->after(copiedSeconds, reset);
    else
        QTimer::singleShot(static_cast<int>(copiedSeconds * 1000), this, reset);
    // Runs now, so the copy button shows the copied symbol at once.
    refresh();
}

void SettingsDiagnosticsPage::refresh()
{
    const auto& vm = context_.viewModel;
    // The refreshers run in the order they were added: the metric cards first, then the input
    // strip.
    for (const auto& refresher : refreshers_) refresher();
    auto rows = filteredLogs(vm.logs.get(), context_.state.diagChannelFilter);
    // The count is of the filtered rows, for example 12 followed by the row-count suffix.
    rowCount_->setText(qtText(std::to_string(rows.size()) + std::string(texts::rowCountSuffix)));
    table_->setRows(std::move(rows));
    // The control is resynced in case the filter in the shared state changed without a pick here.
    channels_->setSelection(qtText(context_.state.diagChannelFilter));
    copy_->setSystemImage(std::string(context_.state.copiedDiagRecently ? texts::copiedSymbol : texts::copySymbol));
    // The button shows the copied symbol, and stays active, while the mark is set.
    copy_->setActive(context_.state.copiedDiagRecently);
    // Enabled by the whole log, not by the filtered rows, so clearing stays possible when a filter
    // shows none of the entries.
    clear_->setEnabled(!vm.logs->empty());
}

} // namespace tovaro
