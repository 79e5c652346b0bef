#pragma once

#include "model/KeymapCategory.h"
#include "ui/kit/VeltaPalette.h"

#include <QColor>

namespace tovaro {

// The display colours of a keymap category in the keymap guide and the mapping list. The kit
// stays free of the model, so the category's colours live beside the views that show it.
struct KeymapCategoryColors {
    QColor accent;
    QColor eyebrowColor;
    QColor pillFill;
    QColor pillText;
    QColor cardStrokeWeak; // cardStroke(strong: false)
    QColor cardStrokeStrong; // cardStroke(strong: true)

    static KeymapCategoryColors of(KeymapCategory category, const VeltaPalette& palette);
};

} // namespace tovaro
