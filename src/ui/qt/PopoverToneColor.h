#pragma once

#include "ui/kit/VeltaPalette.h"
#include "ui/qt/MenuBarPopoverLogic.h"

#include <QColor>

namespace tovaro {

// The palette colour of a popover colour role.
QColor toneColor(const VeltaPalette& palette, PopoverTone tone);

} // namespace tovaro
