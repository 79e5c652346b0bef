/*
 * Tests VeltaAmbientCache. render draws the dark or light ambient background into a new QImage.
 * image hands back a stored image per appearance, which is rendered once and then reused.
 */
#include "ui/kit/VeltaAmbientCache.h"

#include <gtest/gtest.h>

#include <vector>

using tovaro::VeltaAmbientCache;

TEST(VeltaAmbientCache, RendersTheGradientWithItsGlowsAtKnownPixels)
{
    // Values worked out separately from the gradient angle, stops and glow table.
    struct Pixel {
        bool dark;
        int x, y;
        int r, g, b;
    };
    // Sample points are the corners, the centre and a point near the top right of the 240 by 160
    // image, for both appearances. Any change to the gradient or glows means working these values
    // out again.
    const std::vector<Pixel> pixels{
        {true, 0, 0, 29, 34, 46},
        {true, 120, 80, 28, 32, 42},
        {true, 239, 159, 23, 31, 39},
        {true, 200, 20, 34, 35, 49},
        {false, 0, 0, 212, 225, 251},
        {false, 120, 80, 222, 232, 250},
        {false, 239, 159, 215, 238, 250},
        {false, 200, 20, 222, 227, 249},
    };
    for (const auto& pixel : pixels) {
        // render, not the cache, is called for each sample, so the drawing itself is tested.
        QImage image = VeltaAmbientCache::render(pixel.dark);
        QColor color = image.pixelColor(pixel.x, pixel.y);
        EXPECT_EQ(color.red(), pixel.r) << pixel.dark << " " << pixel.x << "," << pixel.y;
        EXPECT_EQ(color.green(), pixel.g) << pixel.dark << " " << pixel.x << "," << pixel.y;
        EXPECT_EQ(color.blue(), pixel.b) << pixel.dark << " " << pixel.x << "," << pixel.y;
    }
}

TEST(VeltaAmbientCache, IsAnOpaque240By160ImageRenderedOncePerAppearance)
{
    const QImage& dark = VeltaAmbientCache::image(true);
    const QImage& light = VeltaAmbientCache::image(false);
    EXPECT_EQ(dark.size(), QSize(240, 160));
    EXPECT_FALSE(dark.hasAlphaChannel());
    // The same address and the same cacheKey show that the second call returns the stored image
    // rather than rendering again.
    EXPECT_EQ(&VeltaAmbientCache::image(true), &dark);
    EXPECT_EQ(VeltaAmbientCache::image(true).cacheKey(), dark.cacheKey());
    // One differing pixel shows the two appearances are stored separately.
    EXPECT_NE(dark.pixel(10, 10), light.pixel(10, 10));
}
