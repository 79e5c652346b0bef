#pragma once

#include "ui/kit/VeltaPalette.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QWidget>

#include <functional>
#include <string>

namespace tovaro {

struct VeltaTextFieldOptions {
    std::string systemImage; // leading symbol, none when empty
    QString placeholder;
    // A keycap shown while the field is empty (the key that focuses it), none when empty.
    QString hintKeycap;
    // A clear button while the field holds text.
    bool clearButton = false;
    std::string clearSymbol = "xmark.circle.fill";
    bool monospaced = false;
    double height = 30;
    double fontSize = 12.5;
};

// A single-line text field on the kit's field surface (fieldBg, fieldHover under the pointer, an
// accent edge while focused), with an optional leading symbol, a clear button while it holds text
// and a keycap hint while it is empty. onTextChanged follows every edit and the clear button.
class VeltaTextField : public QWidget {
public:
    using Options = VeltaTextFieldOptions;

    VeltaTextField(const VeltaPalette& palette, Options options = {}, QWidget* parent = nullptr);

    std::function<void(const QString&)> onTextChanged;

    QString text() const { return edit_->text(); }
    // Shows the text without calling back.
    void setText(const QString& text);
    void setVeltaPalette(const VeltaPalette& palette);
    QLineEdit* lineEdit() const { return edit_; }
    QAbstractButton* clearButton() const { return clear_; }
    void focusField();
    bool isFieldFocused() const { return edit_->hasFocus(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class ClearButton;
    void syncTrailing();
    void layOut();
    void applyColors();

    VeltaPalette palette_;
    Options options_;
    QLineEdit* edit_;
    QAbstractButton* clear_ = nullptr;
    QWidget* keycap_ = nullptr;
};

} // namespace tovaro
