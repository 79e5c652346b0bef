#pragma once

#include "model/DesktopFlavour.h"
#include "model/MappedAction.h"
#include "ui/kit/VeltaPalette.h"
#include "ui/qt/ActionEditorLogic.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QVBoxLayout;

namespace tovaro {

class PickerFieldLabel;
class VeltaPopupMenu;
class VeltaSwitch;
class VeltaTextField;

// The small form for the actions that need a value typed or picked: text to type, a shell
// command, an application, a modifier key, a media key or a desktop action (and the empty action
// and the air-mouse toggle). 440 × 238 points. Its state is made once from the action it opens on;
// nothing is written until "保存", which hands the built action to onSave (the owner writes it
// and closes the sheet); "取消", the close button and Escape call onCancel.
class CustomActionEditorSheet : public QWidget {
public:
    // Picks an installed application for the openApp form; nullopt when the user cancels.
    using ApplicationChooser = std::function<std::optional<std::string>()>;

    CustomActionEditorSheet(const VeltaPalette& palette, const QString& title, const MappedAction& initial,
        DesktopFlavour flavour, ApplicationChooser chooseApplication, QWidget* parent = nullptr);

    std::function<void(const MappedAction&)> onSave;
    std::function<void()> onCancel;

    const CustomActionState& state() const { return state_; }
    void setKind(ActionKind kind);
    void save();
    void cancel();

    static constexpr int sheetWidth = 440;
    static constexpr int sheetHeight = 238;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildForm();
    VeltaPopupMenu* choiceMenu(const QString& objectName, std::function<std::vector<std::pair<QString, int>>()> choices,
        std::function<int()> current, std::function<void(int)> choose);

    VeltaPalette palette_;
    DesktopFlavour flavour_;
    ApplicationChooser chooseApplication_;
    CustomActionState state_;
    QVBoxLayout* cardRows_ = nullptr;
    QWidget* form_ = nullptr;
    PickerFieldLabel* kindField_ = nullptr;
    VeltaTextField* payloadField_ = nullptr;
};

} // namespace tovaro
