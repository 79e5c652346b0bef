#pragma once

#include <QColor>

namespace tovaro {

// Every colour role of the kit for one appearance (dark or light) at normal or increased
// contrast. A value: made on demand from the current appearance and contrast.
struct VeltaPalette {
    VeltaPalette(bool dark, bool highContrast);

    bool dark;
    bool highContrast;

    QColor background, surface, surfaceHover, text, textMuted;
    QColor accent, accentHover, accentPressed, danger, warning, success;
    QColor sidebarBg, sidebarBorder, mainBg, mainOverviewBg;
    QColor cardBg, cardHover, cardBorder, cardHairline, cardTopHighlight, subBg;
    QColor fieldBg, fieldHover, pillBg, pillBorder, activeBg;
    QColor popoverBg, popoverBorder, dialogBg, dialogOverlay;
    QColor railSep, rowHover, rowActive;
    QColor segTrack, segBorder, segThumb, segHover, segHighlight;
    QColor inkSecondary, inkMuted, accentSoft, accentSoftFg;
    QColor mint, mintBg, mintFg, successBg, warningBg, dangerBg, live;
    QColor topRim, shadow, shadowStrong, segThumbShadow;

    // Width of borders and separators, in points.
    double hairline() const { return highContrast ? 1.0 : 0.5; }
};

} // namespace tovaro
