#pragma once

#include "ui/kit/VeltaPalette.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QVariantAnimation;

namespace tovaro {

struct VeltaSegmentedOption {
    QString value;
    QString title;
};

// A row of equally wide options on a segTrack track with a segBorder edge; the selected one sits
// on a sliding segThumb with a segThumbShadow, hovered ones show segHover. flushInPill drops the
// track's own edge for a control that sits inside a pill; compact is lower and tighter. Choosing
// an option (click, or Left/Right while focused) calls onSelect with its value; setSelection
// changes what it shows without calling back.
class VeltaSegmentedControl : public QWidget {
public:
    VeltaSegmentedControl(const VeltaPalette& palette, std::vector<VeltaSegmentedOption> options,
        bool flushInPill = false, bool compact = false, QWidget* parent = nullptr);

    std::function<void(const QString&)> onSelect;

    QString selection() const;
    void setSelection(const QString& value);
    void setVeltaPalette(const VeltaPalette& palette);
    // Where option `index` is drawn, in the control's coordinates.
    QRectF optionRect(int index) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int indexAt(const QPointF& point) const;
    void choose(int index);
    void slideTo(int index);

    VeltaPalette palette_;
    std::vector<VeltaSegmentedOption> options_;
    bool flushInPill_;
    bool compact_;
    int selected_ = 0;
    int hovered_ = -1;
    double thumbIndex_ = 0; // animated position, in option widths
    QVariantAnimation* slide_;
};

} // namespace tovaro
