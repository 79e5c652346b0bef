#include "ui/qt/RemoteMenuBarIcon.h"

#include "ui/qt/OffscreenRenderer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tovaro;

namespace {

// The pixel at a point given in the icon's own coordinates (y upwards from the bottom edge).
QColor at(const QImage& image, double x, double y)
{
    double scale = image.devicePixelRatio();
    return image.pixelColor(
        static_cast<int>(std::floor(x * scale)), static_cast<int>(std::floor((RemoteMenuBarIcon::height - y) * scale)));
}

int maxAlpha(const QImage& image)
{
    int alpha = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) alpha = std::max(alpha, image.pixelColor(x, y).alpha());
    return alpha;
}

bool isRed(const QColor& color)
{
    return color.alpha() > 200 && color.red() > 200 && color.green() < 110 && color.blue() < 110;
}

} // namespace

TEST(RemoteMenuBarIcon, StreamingIsNotATemplateAndCarriesItsRedMark)
{
    for (bool darkBar : {false, true}) {
        auto icon = RemoteMenuBarIcon::image(RemoteMenuBarState::streaming, darkBar, 4);
        EXPECT_FALSE(icon.isTemplate);
        EXPECT_EQ(icon.accessibilityDescription, "Tovaro");
        EXPECT_TRUE(isRed(at(icon.image, 12.5, 11.1))) << darkBar;
        // The body under its bar, on the centre line: white on a dark bar, black on a light one.
        QColor body = at(icon.image, 7.4, 2.6);
        EXPECT_EQ(body.alpha(), 255);
        EXPECT_EQ(body.red(), darkBar ? 255 : 0) << darkBar;
    }
}

TEST(RemoteMenuBarIcon, OtherStatesAreBlackTemplatesAtTheirOpacity)
{
    struct Row {
        RemoteMenuBarState state;
        int alpha;
    };
    const std::vector<Row> rows{{RemoteMenuBarState::connected, 255}, {RemoteMenuBarState::mouseMode, 255},
        {RemoteMenuBarState::paused, 184}, {RemoteMenuBarState::disconnected, 140}};
    for (const auto& row : rows) {
        auto icon = RemoteMenuBarIcon::image(row.state, true, 4);
        EXPECT_TRUE(icon.isTemplate) << caseName(row.state);
        EXPECT_EQ(icon.image.size(), QSize(80, 72));
        EXPECT_NEAR(maxAlpha(icon.image), row.alpha, 1) << caseName(row.state);
        for (int y = 0; y < icon.image.height(); ++y)
            for (int x = 0; x < icon.image.width(); ++x) ASSERT_EQ(icon.image.pixelColor(x, y).red(), 0);
    }
}

TEST(RemoteMenuBarIcon, BodiesSitWhereTheStateSaysAndTheOutlineStatesAreHollow)
{
    // Filled bodies are solid under their bar on the centre line (x + 4.2); left of the body
    // there is nothing.
    auto connected = RemoteMenuBarIcon::image(RemoteMenuBarState::connected, false, 4);
    EXPECT_GT(at(connected.image, 9.6, 2.6).alpha(), 225);
    EXPECT_LT(at(connected.image, 4.0, 9.0).alpha(), 30);
    auto mouse = RemoteMenuBarIcon::image(RemoteMenuBarState::mouseMode, false, 4);
    EXPECT_GT(at(mouse.image, 7.6, 2.6).alpha(), 225);
    EXPECT_GT(at(mouse.image, 14.0, 5.0).alpha(), 225); // the cursor arrow
    EXPECT_LT(at(connected.image, 14.0, 5.0).alpha(), 30);
    // Outline bodies are hollow: nothing between the outline and the lower keys.
    auto disconnected = RemoteMenuBarIcon::image(RemoteMenuBarState::disconnected, false, 4);
    EXPECT_LT(at(disconnected.image, 9.6, 3.4).alpha(), 30);
    // The paused slash crosses the body's middle; the disconnected body has nothing there.
    auto paused = RemoteMenuBarIcon::image(RemoteMenuBarState::paused, false, 4);
    EXPECT_GT(at(paused.image, 9.6, 9.0).alpha(), 100);
    EXPECT_LT(at(disconnected.image, 9.6, 9.0).alpha(), 30);
}

TEST(RemoteMenuBarIcon, TheTrayPictureOfATemplateTakesThePanelsForeground)
{
    QImage onDark = renderMenuBarIcon(RemoteMenuBarState::connected, true, 2);
    QImage onLight = renderMenuBarIcon(RemoteMenuBarState::connected, false, 2);
    QColor dark = at(onDark, 9.6, 2.6);
    QColor light = at(onLight, 9.6, 2.6);
    EXPECT_EQ(dark, QColor(Qt::white));
    EXPECT_EQ(light, QColor(Qt::black));
    EXPECT_EQ(onDark.size(), QSize(40, 36));
}
