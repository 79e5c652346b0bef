/*
 * Paints the ambient background pixel by pixel. Each pixel takes a colour from a three-stop
 * gradient along a tilted axis, then blends in a set of elliptical glows, and the result is
 * quantised to opaque 8-bit RGB. Light and dark each use their own stops, glows and angle. image()
 * keeps one rendering per appearance in a function-local static, so that path renders each
 * appearance at most once.
 */
#include "ui/kit/VeltaAmbientCache.h"

#include <QColorSpace>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>

namespace tovaro {

namespace {

struct Rgb {
    double r, g, b;
};

struct Stop {
    double position;
    Rgb color;
};

// An ellipse centred at (cx, cy) with radii (rx, ry), all as fractions of the image width and
// height; strength is the peak blend amount, and reach is the normalised distance at which the
// blend falls to zero.
struct Glow {
    double cx, cy, rx, ry;
    Rgb color;
    double strength, reach;
};

Rgb rgb255(double r, double g, double b)
{
    return {r / 255.0, g / 255.0, b / 255.0};
}

Rgb mix(const Rgb& a, const Rgb& b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

const std::array<Stop, 3> darkStops{{{0, rgb255(21, 23, 29)}, {0.48, rgb255(24, 26, 34)}, {1, rgb255(20, 24, 31)}}};
const std::array<Stop, 3> lightStops{
    {{0, rgb255(233, 240, 251)}, {0.48, rgb255(237, 241, 250)}, {1, rgb255(228, 242, 250)}}};

const std::array<Glow, 6> lightGlows{{
    {0.10, 0.08, 0.54, 0.48, rgb255(92, 142, 248), 0.23, 0.68},
    {0.90, 0.14, 0.48, 0.46, rgb255(128, 138, 244), 0.17, 0.66},
    {0.44, 0.46, 0.52, 0.46, rgb255(116, 156, 248), 0.13, 0.66},
    {0.76, 0.52, 0.46, 0.44, rgb255(64, 194, 246), 0.14, 0.64},
    {0.78, 0.92, 0.56, 0.52, rgb255(56, 189, 248), 0.19, 0.68},
    {0.18, 0.86, 0.48, 0.44, rgb255(210, 176, 224), 0.055, 0.64},
}};
const std::array<Glow, 5> darkGlows{{
    {0.10, 0.08, 0.54, 0.48, rgb255(114, 142, 222), 0.14, 0.68},
    {0.90, 0.14, 0.48, 0.46, rgb255(138, 128, 218), 0.11, 0.66},
    {0.44, 0.46, 0.52, 0.46, rgb255(124, 148, 214), 0.06, 0.66},
    {0.80, 0.92, 0.56, 0.52, rgb255(82, 174, 206), 0.11, 0.68},
    {0.16, 0.88, 0.48, 0.44, rgb255(120, 140, 204), 0.07, 0.64},
}};

// Finds the first stop at or past t and blends linearly from the stop before it. E.g. with light
// stops at 0 and 0.48, t = 0.24 gives local = 0.5, halfway between the first two colours. A t
// beyond the last position gets the last colour, and a zero-width span yields the earlier colour.
Rgb gradientAt(std::span<const Stop> stops, double t)
{
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].position) {
            double span = stops[i].position - stops[i - 1].position;
            double local = span > 0 ? (t - stops[i - 1].position) / span : 0;
            return mix(stops[i - 1].color, stops[i].color, local);
        }
    }
    return stops.back().color;
}

int channel(double value)
{
    // Clamps to 0…1 before scaling, so an out-of-range value cannot wrap; 0.5 maps to
    // lround(127.5) = 128.
    return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

} // namespace

QImage VeltaAmbientCache::render(bool dark)
{
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) {
        // No memory for the bitmap: an empty picture of the same size stands in.
        return QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    }
    // Gradient angle in radians: 150 degrees for light, 155 for dark.
    const double theta = (dark ? 155.0 : 150.0) * std::numbers::pi / 180.0;
    const double sinT = std::sin(theta);
    const double cosT = std::cos(theta);
    // Length of the image's projection onto the gradient direction, so t spans roughly 0 to 1
    // between opposite corners. For light this is 240·0.5 + 160·0.866 ≈ 258.6.
    const double extent = std::abs(width * sinT) + std::abs(height * cosT);
    std::span<const Stop> stops = dark ? std::span<const Stop>(darkStops) : std::span<const Stop>(lightStops);
    std::span<const Glow> glows = dark ? std::span<const Glow>(darkGlows) : std::span<const Glow>(lightGlows);

    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            double px = x + 0.5;
            double py = y + 0.5;
            // Projects the pixel centre, measured from the image centre, onto the direction (sinT,
            // −cosT) and shifts by 0.5, so the middle of the image sits at t = 0.5.
            double t = (sinT * (px - width / 2.0) - cosT * (py - height / 2.0)) / extent + 0.5;
            Rgb color = gradientAt(stops, std::clamp(t, 0.0, 1.0));
            double u = px / width;
            double v = py / height;
            // Applied from the last glow to the first, so the first lies on top.
            for (auto glow = glows.rbegin(); glow != glows.rend(); ++glow) {
                double d = std::hypot((u - glow->cx) / glow->rx, (v - glow->cy) / glow->ry);
                // The weight falls linearly from strength at the centre to zero at reach; e.g. d =
                // 0.34 with reach 0.68 and strength 0.23 mixes in 11.5% of the glow colour.
                if (d < glow->reach) color = mix(color, glow->color, (1 - d / glow->reach) * glow->strength);
            }
            line[x] = qRgb(channel(color.r), channel(color.g), channel(color.b));
        }
    }
    // Tags the pixels as sRGB so Qt can convert them for displays in other colour spaces.
    image.setColorSpace(QColorSpace::SRgb);
    return image;
}

const QImage& VeltaAmbientCache::image(bool dark)
{
    if (dark) {
        static const QImage darkImage = render(true);
        return darkImage;
    }
    static const QImage lightImage = render(false);
    return lightImage;
}

} // namespace tovaro
