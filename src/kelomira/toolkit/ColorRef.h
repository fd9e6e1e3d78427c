#pragma once

#include <QColor>

#include <cstdint>

namespace kelomira {

// A colour as the module passes it around: 0x00BBGGRR, red in the low byte.
using ColorRef = uint32_t;

constexpr ColorRef Rgb(int red, int green, int blue) {
    return static_cast<ColorRef>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}

inline QColor ToQColor(ColorRef colour, int alpha = 0xFF) {
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF, alpha);
}

}  // namespace kelomira
