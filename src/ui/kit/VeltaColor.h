#pragma once

#include <QColor>

#include <cstdint>

namespace tovaro {

// A colour from a 24-bit sRGB value written 0xRRGGBB, with an opacity of 0…1.
inline QColor veltaColor(std::uint32_t hex, double alpha = 1.0)
{
    return QColor::fromRgbF(static_cast<float>((hex >> 16) & 0xFF) / 255.0f,
        static_cast<float>((hex >> 8) & 0xFF) / 255.0f, static_cast<float>(hex & 0xFF) / 255.0f,
        static_cast<float>(alpha));
}

// The same colour at another opacity (multiplied with its own).
inline QColor veltaOpacity(QColor color, double alpha)
{
    color.setAlphaF(static_cast<float>(color.alphaF() * alpha));
    return color;
}

} // namespace tovaro
