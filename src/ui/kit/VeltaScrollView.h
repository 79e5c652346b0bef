#pragma once

#include "ui/kit/VeltaPalette.h"

#include <QScrollArea>

namespace tovaro {

// Vertical scrolling inside insets, on a clear background. With showFadeUnderToolbar, a band
// under the toolbar fades in as the content scrolls beneath it: its opacity is
// min(offset / 18, 1), the offset being how far the content's top has moved up.
class VeltaScrollView : public QScrollArea {
public:
    struct Insets {
        double top = 0;
        double bottom = 0;
        double horizontal = 0;
    };

    VeltaScrollView(const VeltaPalette& palette, Insets insets, bool showFadeUnderToolbar, QWidget* parent = nullptr);

    // Takes ownership of the content.
    void setContent(QWidget* content);
    void setVeltaPalette(const VeltaPalette& palette);

    double scrollOffset() const;
    double fadeOpacity() const { return fadeOpacity(scrollOffset()); }
    static double fadeOpacity(double offset);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Fade;
    void syncFade();
    void applyScrollBarStyle();

    VeltaPalette palette_;
    Insets insets_;
    bool showFade_;
    Fade* fade_ = nullptr;
};

} // namespace tovaro
