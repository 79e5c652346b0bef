#pragma once

#include "core/Timer.h"
#include "ui/SignalLogEntry.h"
#include "ui/qt/SettingsPageContext.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace tovaro {

class VeltaIconButton;
class VeltaSegmentedControl;
class PopoverLabel;

// The signal log as a table: time, channel, code, raw bytes, event and summary, warning rows
// tinted; a waiting picture while it is empty.
class SignalLogTable : public QWidget {
public:
    explicit SignalLogTable(const VeltaPalette& palette, QWidget* parent = nullptr);

    void setRows(std::vector<SignalLogEntry> rows);
    const std::vector<SignalLogEntry>& rows() const { return rows_; }
    QSize sizeHint() const override;

    static constexpr double headerHeight = 30;
    static constexpr double rowHeight = 26;
    static constexpr double emptyHeight = 150;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VeltaPalette palette_;
    std::vector<SignalLogEntry> rows_;
};

// The live diagnostics: eight metric cards, the input strip, the log's channel filter and tools
// (copy the report, clear the log, restart the monitors) and the log itself.
class SettingsDiagnosticsPage : public QWidget {
public:
    explicit SettingsDiagnosticsPage(SettingsPageContext& context, QWidget* parent = nullptr);
    ~SettingsDiagnosticsPage() override;

    void refresh();
    void copyReport();
    VeltaSegmentedControl* channelControl() const { return channels_; }
    SignalLogTable* logTable() const { return table_; }

private:
    SettingsPageContext& context_;
    VeltaSegmentedControl* channels_ = nullptr;
    SignalLogTable* table_ = nullptr;
    VeltaIconButton* copy_ = nullptr;
    VeltaIconButton* clear_ = nullptr;
    PopoverLabel* rowCount_ = nullptr;
    Timer copiedReset_;
    std::vector<std::function<void()>> refreshers_;
};

} // namespace tovaro
