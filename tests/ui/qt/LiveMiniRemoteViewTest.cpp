/*
 * Checks the live mini remote's dot layout, its colour rules and the small remote glyph, all
 * without showing a widget. The dot list is compared against the catalog's default bindings. Dot
 * colours and background gradient stops are computed by static functions from a State and a
 * VeltaPalette. The glyph is painted into an offscreen image, and the alpha of chosen pixels is
 * sampled.
 */
#include "ui/qt/LiveMiniRemoteView.h"

#include "model/RemoteButtonCatalog.h"
#include "ui/kit/VeltaColor.h"
#include "ui/qt/RemoteMiniGlyph.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <set>

using namespace tovaro;

TEST(LiveMiniRemoteView, HasADotForEachOfTheFifteenButtons)
{
    std::set<std::string> codes;
    // Comparing sets ignores order and duplicates, so the size check below is what pins the dot
    // count at 15.
    for (const auto& dot : LiveMiniRemoteView::dots()) codes.insert(dot.code);
    std::set<std::string> catalog;
    for (const auto& binding : RemoteButtonCatalog::defaultBindings()) catalog.insert(binding.code);
    EXPECT_EQ(codes, catalog);
    EXPECT_EQ(LiveMiniRemoteView::dots().size(), 15u);
}

TEST(LiveMiniRemoteView, DotColoursFollowTheHeldKeyAndMouseMode)
{
    VeltaPalette palette(false, false);
    // Dots 0 and 5 are taken to be these two codes, and the ASSERTs stop the test early if the dot
    // order changes.
    const auto& up = LiveMiniRemoteView::dots()[0];
    const auto& back = LiveMiniRemoteView::dots()[5];
    ASSERT_EQ(up.code, "0x0042");
    ASSERT_EQ(back.code, "0x0224");
    LiveMiniRemoteView::State state;
    EXPECT_EQ(LiveMiniRemoteView::dotColor(up, state, palette), veltaColor(0x8F9DC2));
    EXPECT_EQ(LiveMiniRemoteView::dotColor(back, state, palette), veltaColor(0xCBD4EA));
    // In mouse mode with no key held, up switches from its idle colour to translucent white.
    state.isMouseMode = true;
    EXPECT_EQ(LiveMiniRemoteView::dotColor(up, state, palette), veltaColor(0xFFFFFF, 0.55));
    // Holding up paints it with the palette accent, while back keeps the mouse-mode white.
    state.activeCode = "0x0042";
    EXPECT_EQ(LiveMiniRemoteView::dotColor(up, state, palette), palette.accent);
    EXPECT_EQ(LiveMiniRemoteView::dotColor(back, state, palette), veltaColor(0xFFFFFF, 0.55));
}

TEST(LiveMiniRemoteView, BackgroundTellsStreamingConnectedOrNeither)
{
    VeltaPalette dark(true, false);
    VeltaPalette light(false, false);
    LiveMiniRemoteView::State state;
    EXPECT_EQ(LiveMiniRemoteView::backgroundStops(state, dark),
        (std::vector<QColor>{veltaColor(0x1E2233), veltaColor(0x2A3046)}));
    EXPECT_EQ(LiveMiniRemoteView::backgroundStops(state, light),
        (std::vector<QColor>{veltaColor(0xDCE2F2), veltaColor(0xCBD3EA)}));
    // Being connected changes only the gradient, and only its second stop is checked here;
    // streaming then overrides connected and uses three stops instead of two.
    state.connected = true;
    EXPECT_EQ(LiveMiniRemoteView::backgroundStops(state, light)[1], veltaColor(0x4A52DC));
    state.isStreaming = true;
    EXPECT_EQ(LiveMiniRemoteView::backgroundStops(state, light),
        (std::vector<QColor>{veltaColor(0x8F1D26), veltaColor(0xDC2626), veltaColor(0xEF4444)}));
}

TEST(RemoteMiniGlyph, ActiveIsSolidAndInactiveIsAnOutline)
{
    auto draw = [](bool active) {
        QImage image(68, 68, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintRemoteMiniGlyph(painter, QRectF(0, 0, 68, 68), active, Qt::black);
        return image;
    };
    QImage active = draw(true);
    QImage inactive = draw(false);
    // Below the direction pad, between the key rows, on the centre line: body in both, filled
    // only when active.
    QPoint inside(34, static_cast<int>(68 * 0.05 + 0.9 * 68 * 0.62));
    EXPECT_EQ(active.pixelColor(inside).alpha(), 255);
    EXPECT_EQ(inactive.pixelColor(inside).alpha(), 0);
    // Outside the body (0.48 of the side wide): nothing in either.
    EXPECT_EQ(active.pixelColor(4, 34).alpha(), 0);
    EXPECT_EQ(inactive.pixelColor(4, 34).alpha(), 0);
}
