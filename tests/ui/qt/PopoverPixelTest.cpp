/*
 * Renders popover widgets offscreen at twice their scale and checks their colours by counting or
 * sampling pixels. One test checks that the hero card's battery chip uses the palette's warning
 * colour at 20 percent and its success colour at 21 percent, with both light and dark palettes.
 * The other checks that the live mini remote paints the held key's dot in the accent colour and
 * leaves it another colour when idle.
 */
#include "ui/qt/PopoverHeroCard.h"

#include "ui/kit/VeltaMotion.h"
#include "ui/qt/LiveMiniRemoteView.h"
#include "ui/qt/OffscreenRenderer.h"

#include "ViewModelFixture.h"

#include <gtest/gtest.h>

using namespace tovaro;
using tovaro::test::ViewModelFixture;

namespace {

// Counts opaque pixels (alpha above 200) whose red, green and blue each lie within 5 of the
// colour's. Anti-aliased edges and translucent pixels drop out, so the count reflects solid fill.
int pixelsNear(const QImage& image, const QColor& color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > 200 && std::abs(pixel.red() - color.red()) < 6
                && std::abs(pixel.green() - color.green()) < 6 && std::abs(pixel.blue() - color.blue()) < 6)
                ++count;
        }
    }
    return count;
}

QImage batteryPicture(int percent, const VeltaPalette& palette)
{
    ViewModelFixture f;
    f.connectRemote(percent);
    PopoverHeroCard card(f.viewModel, palette);
    // The whole card is rendered once and that picture is discarded; only then is the chip looked
    // up and rendered on its own.
    renderToImage(card, 2);
    QWidget* chip = card.findChild<QWidget*>("batteryChip");
    EXPECT_NE(chip, nullptr);
    // A missing chip fails the check above and yields a null image, on which pixelsNear counts
    // zero.
    return chip ? renderToImage(*chip, 2) : QImage();
}

} // namespace

TEST(PopoverPixels, TheBatteryTurnsFromWarningToSuccessBetween20And21Percent)
{
    VeltaMotion::setReduceMotion(true);
    for (bool dark : {false, true}) {
        VeltaPalette palette(dark, false);
        // The two sides of the boundary are checked together, so an off-by-one threshold fails: 20
        // must show warning and no success, and 21 the reverse.
        QImage low = batteryPicture(20, palette);
        QImage fine = batteryPicture(21, palette);
        EXPECT_GT(pixelsNear(low, palette.warning), 10) << dark;
        EXPECT_EQ(pixelsNear(low, palette.success), 0) << dark;
        EXPECT_GT(pixelsNear(fine, palette.success), 10) << dark;
        EXPECT_EQ(pixelsNear(fine, palette.warning), 0) << dark;
    }
}

TEST(PopoverPixels, TheLiveRemoteLightsTheHeldKeyInTheAccentColour)
{
    VeltaPalette palette(true, false);
    LiveMiniRemoteView::State state;
    state.connected = true;
    auto centre = [](const LiveMiniRemoteView::Dot& dot) {
        // The capsule is centred in the tile, which sits inside the view's margin.
        QPointF origin(LiveMiniRemoteView::margin + (LiveMiniRemoteView::tileSize - 22) / 2,
            LiveMiniRemoteView::margin + (LiveMiniRemoteView::tileSize - 48) / 2);
        // Moves the dot's centre from capsule coordinates into view coordinates, then doubles it
        // to match the 2× render.
        return (origin + dot.centre) * 2;
    };
    const auto& ok = LiveMiniRemoteView::dots()[2];
    ASSERT_EQ(ok.code, "0x0041");
    LiveMiniRemoteView idle(palette);
    idle.setState(state);
    QImage idlePicture = renderToImage(idle, 2);
    // The idle picture must not already be the accent at that point, so the held case proves the
    // highlight rather than a default colour.
    EXPECT_NE(idlePicture.pixelColor(centre(ok).toPoint()).rgb(), palette.accent.rgb());
    state.activeCode = "0x0041";
    LiveMiniRemoteView held(palette);
    held.setState(state);
    QImage heldPicture = renderToImage(held, 2);
    EXPECT_EQ(heldPicture.pixelColor(centre(ok).toPoint()).rgb(), palette.accent.rgb());
}
