#pragma once

#include "ui/qt/SettingsPageContext.h"

#include <QAbstractButton>
#include <QWidget>

#include <map>
#include <optional>
#include <string>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace tovaro {

class MappingRow;
class PopoverLabel;
class VeltaGlassButton;
class VeltaScrollView;
class VeltaSegmentedControl;
class VeltaTextField;
class VeltaPopupMenu;

// The mappings table: every button's press and long-press action, edited in place through the
// action pickers (presets, recording, the custom editor), narrowed by a category filter and a
// search, with the configuration file's buttons above it and a notice while a permission is
// missing. The row of the button held down is highlighted.
class SettingsMappingsPage : public QWidget {
public:
    explicit SettingsMappingsPage(SettingsPageContext& context, QWidget* parent = nullptr);

    void refresh();
    VeltaTextField* searchField() const { return search_; }
    VeltaSegmentedControl* categoryControl() const { return categories_; }
    MappingRow* row(const std::string& code) const;
    std::vector<std::string> shownCodes() const;
    QScrollArea* table() const;

private:
    void rebuildRows(const std::vector<ButtonBinding>& bindings);
    void scrollToTarget();

    SettingsPageContext& context_;
    PopoverLabel* count_ = nullptr;
    VeltaSegmentedControl* categories_ = nullptr;
    VeltaTextField* search_ = nullptr;
    QWidget* notice_ = nullptr;
    PopoverLabel* noticeText_ = nullptr;
    VeltaGlassButton* noticeAction_ = nullptr;
    PopoverLabel* longPressHeader_ = nullptr;
    VeltaScrollView* scroll_ = nullptr;
    QWidget* rowsHolder_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    PopoverLabel* empty_ = nullptr;
    std::map<std::string, MappingRow*> rowByCode_;
    std::vector<std::string> codes_;
    std::optional<std::string> scrolledTo_;
};

// One button's row: its picture, label and code; the press and long-press pickers; a test button.
class MappingRow : public QWidget {
public:
    MappingRow(SettingsPageContext& context, const ButtonBinding& binding, QWidget* parent = nullptr);

    void setBinding(const ButtonBinding& binding);
    void refresh();
    bool isHighlighted() const { return highlighted_; }
    class VeltaActionPickerMenu* pressPicker() const { return press_; }
    class VeltaActionPickerMenu* longPressPicker() const { return longPress_; }
    QAbstractButton* testButton() const { return test_; }

    static constexpr int keyColumn = 210;
    static constexpr int operationsColumn = 96;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void record(bool isLongPress);
    void store(bool isLongPress, const MappedAction& action);

    SettingsPageContext& context_;
    ButtonBinding binding_;
    class SymbolTile* tile_;
    PopoverLabel* label_;
    PopoverLabel* caption_;
    class VeltaActionPickerMenu* press_;
    class VeltaActionPickerMenu* longPress_;
    QAbstractButton* test_;
    bool highlighted_ = false;
};

} // namespace tovaro
