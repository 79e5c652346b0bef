#pragma once

#include "model/KeymapCalloutInfo.h"
#include "ui/Published.h"
#include "ui/kit/VeltaPalette.h"
#include "ui/qt/ActionEditingServices.h"
#include "ui/qt/ActionEditorLogic.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QVBoxLayout;

namespace tovaro {

class CustomActionEditorSheet;
class RemoteBarViewModel;
class SheetOverlay;
class ShortcutRecorder;
class VeltaActionPickerMenu;
class VeltaGlassButton;
class VeltaIconButton;
class VeltaSegmentedControl;
class PopoverLabel;

// The keymap guide's small editor of one button or button group, 492 points wide: the button's
// press and long press, each with a picker, a record button and a test button; a segmented control
// chooses the button of a group (the four directions, the two volume keys). Edits go to the view
// model's updateBinding at once. Its recorder lives as long as the sheet; every way of leaving
// stops it first. Escape stops a recording, or else closes.
class KeymapQuickEditorSheet : public QWidget {
public:
    KeymapQuickEditorSheet(RemoteBarViewModel& viewModel, const VeltaPalette& palette, KeymapEditGroup group,
        ActionEditingServices services, QWidget* parent = nullptr);
    ~KeymapQuickEditorSheet() override;

    std::function<void(const std::string&)> onJumpToList;
    std::function<void()> onClose;

    const std::string& selectedCode() const { return selectedCode_; }
    void selectCode(const std::string& code);
    const std::optional<BindingEditTarget>& customTarget() const { return customTarget_; }
    CustomActionEditorSheet* customEditor() const;
    ShortcutRecorder* recorder() const { return recorder_.get(); }
    // Escape's rule.
    void escape();
    void close();

    static constexpr int sheetWidth = 492;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct EditorRow {
        bool isLongPress = false;
        VeltaActionPickerMenu* picker = nullptr;
        VeltaGlassButton* record = nullptr;
        VeltaIconButton* test = nullptr;
        PopoverLabel* subtitle = nullptr;
    };

    QWidget* makeRow(EditorRow& row);
    void refresh();
    ButtonBinding currentBinding() const;
    void store(bool isLongPress, const MappedAction& action);
    void toggleRecording(bool isLongPress);
    void openCustom(bool isLongPress);
    void closeCustom();

    RemoteBarViewModel& viewModel_;
    VeltaPalette palette_;
    KeymapEditGroup group_;
    ActionEditingServices services_;
    std::unique_ptr<ShortcutRecorder> recorder_;
    std::string selectedCode_;
    std::optional<BindingEditTarget> customTarget_;
    QPointer<SheetOverlay> customOverlay_;
    SubscriptionSet subscriptions_;

    QWidget* symbolBox_ = nullptr;
    PopoverLabel* title_ = nullptr;
    PopoverLabel* caption_ = nullptr;
    VeltaSegmentedControl* segments_ = nullptr;
    EditorRow press_;
    EditorRow longPress_;
};

} // namespace tovaro
