/*
 * Turns each PopoverTone into a palette colour. Most tones map straight onto a palette field; two
 * are derived from one.
 */
#include "ui/qt/PopoverToneColor.h"

#include "ui/kit/VeltaColor.h"

namespace tovaro {

QColor toneColor(const VeltaPalette& palette, PopoverTone tone)
{
    switch (tone) {
    case PopoverTone::text:
        return palette.text;
    case PopoverTone::inkSecondary:
        return palette.inkSecondary;
    case PopoverTone::inkMuted:
        return palette.inkMuted;
    case PopoverTone::inkMutedFaint:
        // The muted ink at 45 % opacity.
        return veltaOpacity(palette.inkMuted, 0.45);
    case PopoverTone::accent:
        return palette.accent;
    case PopoverTone::accentSoftFg:
        return palette.accentSoftFg;
    case PopoverTone::live:
        return palette.live;
    case PopoverTone::success:
        return palette.success;
    case PopoverTone::warning:
        return palette.warning;
    case PopoverTone::danger:
        return palette.danger;
    case PopoverTone::mint:
        // The palette's mint is used only in dark mode; light mode uses a fixed colour.
        return palette.dark ? palette.mint : veltaColor(0x0F9D85);
    }
    // Reached only for a value outside the listed tones.
    return palette.text;
}

} // namespace tovaro
