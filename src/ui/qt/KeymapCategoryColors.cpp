/*
 * Gives each keymap category its accent, eyebrow, pill and card edge colours for a palette. The
 * voxley colours come from the palette's accent, media from its mint colours, and system from its
 * warning colours. The fixed values of navigation and system, and the light-mode media values, are
 * chosen by palette.dark. At increased contrast the weak edge is replaced afterwards.
 */
#include "ui/qt/KeymapCategoryColors.h"

#include "ui/kit/VeltaColor.h"

namespace tovaro {

namespace {

// A value for dark appearance and one for light.
QColor pick(const VeltaPalette& palette, const QColor& dark, const QColor& light)
{
    return palette.dark ? dark : light;
}

} // namespace

KeymapCategoryColors KeymapCategoryColors::of(KeymapCategory category, const VeltaPalette& p)
{
    KeymapCategoryColors colors;
    // A value outside these four cases leaves the struct's defaults.
    switch (category) {
    case KeymapCategory::voxley:
        colors.accent = p.accent;
        colors.eyebrowColor = p.accentSoftFg;
        // The opacity depends on the appearance: 0.82 in dark, 0.90 in light.
        colors.pillFill = veltaOpacity(p.accentSoft, p.dark ? 0.82 : 0.90);
        colors.pillText = p.accentSoftFg;
        // The weak and strong edges use the same accent, with the strong one much more opaque:
        // 0.56 against 0.92 in dark.
        colors.cardStrokeWeak = veltaOpacity(p.accent, p.dark ? 0.56 : 0.42);
        colors.cardStrokeStrong = veltaOpacity(p.accent, p.dark ? 0.92 : 0.85);
        break;
    case KeymapCategory::navigation:
        colors.accent = pick(p, veltaColor(0x8B95A8), veltaColor(0x5B6476));
        colors.eyebrowColor = p.inkMuted;
        colors.pillFill = p.fieldBg;
        colors.pillText = p.inkSecondary;
        colors.cardStrokeWeak = p.cardBorder;
        colors.cardStrokeStrong = pick(p, veltaColor(0x8B95A8, 0.92), veltaColor(0x5B6476, 0.85));
        break;
    case KeymapCategory::media:
        // Dark mode takes the palette's mint; light mode uses a fixed colour that the edges below
        // repeat.
        colors.accent = pick(p, p.mint, veltaColor(0x0F9D85));
        colors.eyebrowColor = p.mintFg;
        colors.pillFill = veltaOpacity(p.mintBg, p.dark ? 0.85 : 0.92);
        colors.pillText = p.mintFg;
        colors.cardStrokeWeak = pick(p, veltaOpacity(p.mint, 0.34), veltaColor(0x0F9D85, 0.30));
        colors.cardStrokeStrong = pick(p, veltaOpacity(p.mint, 0.92), veltaColor(0x0F9D85, 0.85));
        break;
    case KeymapCategory::system:
        colors.accent = pick(p, veltaColor(0xF5B43B), veltaColor(0xC97A08));
        colors.eyebrowColor = pick(p, veltaColor(0xFCD373), veltaColor(0x9F6000));
        colors.pillFill = veltaOpacity(p.warningBg, p.dark ? 0.78 : 0.88);
        // The pill text uses the palette's warning colour, while its fill is the warning
        // background at reduced opacity.
        colors.pillText = p.warning;
        colors.cardStrokeWeak = pick(p, veltaColor(0xF5B43B, 0.36), veltaColor(0xC97A08, 0.34));
        colors.cardStrokeStrong = pick(p, veltaColor(0xF5B43B, 0.92), veltaColor(0xC97A08, 0.85));
        break;
    }
    // At increased contrast every weak card edge is the plain card border.
    if (p.highContrast) colors.cardStrokeWeak = p.cardBorder;
    return colors;
}

} // namespace tovaro
