/*
 * Builds a palette in two passes. Every role is first filled with the dark or light
 * normal-contrast values. For increased contrast, a second function then overwrites a subset of
 * roles, and the constructor clears the two top highlights. The small helpers make colours from an
 * RGB value and an alpha, and white and black give translucent overlays over whatever lies
 * beneath. Roles the raise pass leaves alone keep their normal values, so the order fill, raise,
 * clear must stay.
 */
#include "ui/kit/VeltaPalette.h"

#include "ui/kit/VeltaColor.h"

namespace tovaro {

namespace {

// Wrappers over veltaColor so the tables below read as value and alpha; alpha defaults to opaque.
QColor hex(std::uint32_t value, double alpha = 1.0)
{
    return veltaColor(value, alpha);
}
QColor white(double alpha)
{
    return veltaColor(0xFFFFFF, alpha);
}
QColor black(double alpha)
{
    return veltaColor(0x000000, alpha);
}

// Sets the dark appearance's roles. A role assigned in neither fill stays a default-constructed,
// invalid QColor.
void fillDark(VeltaPalette& p)
{
    p.background = hex(0x111110);
    p.surface = hex(0x191918);
    p.surfaceHover = hex(0x292A2D);
    p.text = hex(0xEEEEEC);
    p.textMuted = hex(0xB5B3AD);
    p.accent = hex(0x5C64E4);
    p.accentHover = hex(0x525AE0);
    p.accentPressed = hex(0x464ECE);
    p.danger = hex(0xFF9592);
    p.warning = hex(0xFFCA16);
    p.success = hex(0x3DD68C);
    p.sidebarBg = white(0.042);
    p.sidebarBorder = white(0.09);
    p.mainBg = hex(0x12141B, 0.44);
    p.mainOverviewBg = hex(0x16181E, 0.28);
    p.cardBg = white(0.055);
    p.cardHover = white(0.088);
    p.cardBorder = white(0.10);
    p.cardHairline = white(0.08);
    p.cardTopHighlight = white(0.115);
    p.subBg = white(0.04);
    p.fieldBg = white(0.065);
    p.fieldHover = white(0.105);
    p.pillBg = hex(0x1E222E, 0.62);
    p.pillBorder = white(0.12);
    p.activeBg = white(0.15);
    p.popoverBg = hex(0x181B24, 0.72);
    p.popoverBorder = white(0.16);
    p.dialogBg = hex(0x1A1E2A, 0.94);
    p.dialogOverlay = hex(0x04070F, 0.56);
    p.railSep = white(0.09);
    p.rowHover = white(0.06);
    p.rowActive = white(0.11);
    p.segTrack = white(0.06);
    p.segBorder = white(0.10);
    p.segThumb = white(0.16);
    p.segHover = white(0.06);
    p.segHighlight = white(0.08);
    p.inkSecondary = hex(0xEEEEEC, 0.76);
    p.inkMuted = hex(0xEEEEEC, 0.56);
    p.accentSoft = hex(0x1D2144);
    p.accentSoftFg = hex(0xB0B6FF);
    p.mint = hex(0x5BE0C2);
    p.mintBg = hex(0x5BE0C2, 0.14);
    p.mintFg = hex(0x6EF0D2);
    p.successBg = hex(0x132D21);
    p.warningBg = hex(0x302008);
    p.dangerBg = hex(0x3B1219);
    p.live = hex(0xEF4444);
    p.topRim = white(0.125);
    p.shadow = black(0.30);
    p.shadowStrong = black(0.62);
    p.segThumbShadow = black(0.18);
}

// The light counterpart of fillDark. Here separators, row states and shadows are hex colours at
// low alpha rather than white or black overlays.
void fillLight(VeltaPalette& p)
{
    p.background = hex(0xFDFDFC);
    p.surface = hex(0xFFFFFF);
    p.surfaceHover = hex(0xEBECEE);
    p.text = hex(0x21201C);
    p.textMuted = hex(0x63635E);
    p.accent = hex(0x525AE0);
    p.accentHover = hex(0x434BCE);
    p.accentPressed = hex(0x3840BA);
    p.danger = hex(0xCE2C31);
    p.warning = hex(0xAB6400);
    p.success = hex(0x218358);
    p.sidebarBg = white(0.48);
    p.sidebarBorder = white(0.84);
    p.mainBg = white(0.34);
    p.mainOverviewBg = white(0.26);
    p.cardBg = white(0.56);
    p.cardHover = white(0.76);
    p.cardBorder = white(0.86);
    p.cardHairline = hex(0x1E2952, 0.08);
    p.cardTopHighlight = white(0.94);
    p.subBg = white(0.42);
    p.fieldBg = white(0.62);
    p.fieldHover = white(0.84);
    p.pillBg = white(0.64);
    p.pillBorder = white(0.90);
    p.activeBg = white(0.88);
    p.popoverBg = hex(0xF6F9FF, 0.72);
    p.popoverBorder = white(0.94);
    p.dialogBg = hex(0xFCFDFF, 0.94);
    p.dialogOverlay = hex(0x12182A, 0.24);
    p.railSep = hex(0x21201C, 0.08);
    p.rowHover = hex(0x21201C, 0.045);
    p.rowActive = hex(0x21201C, 0.08);
    p.segTrack = white(0.56);
    p.segBorder = white(0.88);
    p.segThumb = white(0.96);
    p.segHover = white(0.44);
    p.segHighlight = white(0.95);
    p.inkSecondary = hex(0x21201C, 0.72);
    p.inkMuted = hex(0x21201C, 0.54);
    p.accentSoft = hex(0xEEF0FE);
    p.accentSoftFg = hex(0x4349C2);
    p.mint = hex(0x1EB59A);
    p.mintBg = hex(0xE5F8F4);
    p.mintFg = hex(0x117A67);
    p.successBg = hex(0xE6F6EB);
    p.warningBg = hex(0xFFF7C2);
    p.dangerBg = hex(0xFEEBEC);
    // live carries the same value as in fillDark, so this status colour does not change with the
    // appearance.
    p.live = hex(0xEF4444);
    p.topRim = white(0.72);
    p.shadow = hex(0x1E2952, 0.11);
    p.shadowStrong = hex(0x141E44, 0.22);
    p.segThumbShadow = hex(0x1E2952, 0.09);
}

// Gives the six border roles one colour. The chained assignment passes the same value along to
// each.
void setBorders(VeltaPalette& p, const QColor& color)
{
    p.sidebarBorder = p.cardBorder = p.cardHairline = p.pillBorder = p.popoverBorder = p.segBorder = color;
}

// Increased contrast: translucent layers become opaque and text full strength; roles not named
// keep their normal-contrast values.
void raiseDarkContrast(VeltaPalette& p)
{
    p.textMuted = hex(0xD4D4D0);
    p.accent = hex(0x525AE0);
    p.accentHover = hex(0x464ECE);
    p.accentPressed = hex(0x3840BA);
    p.sidebarBg = hex(0x1B1C20);
    p.mainBg = p.mainOverviewBg = hex(0x141518);
    // Cards, fields, pills, popovers and dialogs share one opaque fill, so stacked surfaces no
    // longer show through each other.
    p.cardBg = p.fieldBg = p.pillBg = p.popoverBg = p.dialogBg = hex(0x202126);
    p.cardHover = p.fieldHover = hex(0x2A2B31);
    p.subBg = hex(0x1C1D22);
    p.activeBg = hex(0x34353C);
    // Borders become opaque, and with hairline() returning 1.0 at high contrast, they are also
    // twice as wide.
    setBorders(p, hex(0x8C8C88));
    p.railSep = white(0.40);
    p.rowHover = white(0.12);
    p.rowActive = white(0.20);
    p.segTrack = hex(0x1C1D22);
    p.segThumb = hex(0x3A3B42);
    p.inkSecondary = hex(0xEEEEEC);
    p.inkMuted = hex(0xD4D4D0);
}

// Unlike the dark variant, the accent roles keep their normal-contrast values here.
void raiseLightContrast(VeltaPalette& p)
{
    p.textMuted = hex(0x3F3F3C);
    p.sidebarBg = hex(0xF2F3F6);
    p.mainBg = p.mainOverviewBg = hex(0xFBFBFC);
    p.cardBg = p.fieldBg = p.pillBg = p.activeBg = p.popoverBg = p.dialogBg = p.segThumb = hex(0xFFFFFF);
    p.cardHover = p.fieldHover = hex(0xF4F5F7);
    p.subBg = hex(0xF1F2F4);
    setBorders(p, hex(0x6B6B66));
    // Separators and row states become black overlays at a higher alpha.
    p.railSep = black(0.40);
    p.rowHover = black(0.08);
    p.rowActive = black(0.15);
    p.segTrack = hex(0xE6E7EA);
    p.inkSecondary = hex(0x21201C);
    p.inkMuted = hex(0x3F3F3C);
}

} // namespace

VeltaPalette::VeltaPalette(bool dark, bool highContrast)
    : dark(dark)
    , highContrast(highContrast)
{
    // The base fill runs first, because the contrast pass below only overwrites some roles.
    if (dark)
        fillDark(*this);
    else
        fillLight(*this);
    if (!highContrast) return;
    if (dark)
        raiseDarkContrast(*this);
    else
        raiseLightContrast(*this);
    // Cleared at high contrast for both appearances, after the raise pass, so neither raise
    // function handles them.
    cardTopHighlight = Qt::transparent;
    topRim = Qt::transparent;
}

} // namespace tovaro
