/*
 * Draws a 32-bit number into a picture as black and white squares and reads it back, both
 * directions deriving the layout from the picture's size alone.
 */
#include "stream/TimestampBlocks.h"

#include <algorithm>

namespace kelomira::camera {

int TimestampBlockSide(int width) {
    return std::max(2, width / 64);
}

void DrawTimestampBlocks(RgbImage& picture, uint32_t milliseconds) {
    const int side = TimestampBlockSide(picture.Width());
    const int top = picture.Height() - side;
    // At 640 by 360 the side is 10, so the row starts at x 320, y 350.
    const int left = picture.Width() - side * kTimestampBits;
    for (int bit = 0; bit < kTimestampBits; ++bit) {
        const bool one = ((milliseconds >> (kTimestampBits - 1 - bit)) & 1U) != 0;
        const uint8_t level = one ? 255 : 0;
        const int x = left + bit * side;
        picture.FillRect(x, top, x + side, top + side, Rgb{level, level, level});
    }
}

std::optional<uint32_t> ReadTimestampBlocks(const uint8_t* luma, int width, int height, int stride) {
    const int side = TimestampBlockSide(width);
    if (side * kTimestampBits > width || side > height) {
        return std::nullopt;
    }
    // Samples a single pixel near each block's middle, away from blurred edges: at 640 by 360 the
    // first is x 325, y 354.
    const int y = height - side / 2 - 1;
    const int left = width - side * kTimestampBits;
    uint32_t value = 0;
    for (int bit = 0; bit < kTimestampBits; ++bit) {
        const int x = left + bit * side + side / 2;
        value = (value << 1) | (luma[static_cast<std::size_t>(y) * stride + x] >= 128 ? 1U : 0U);
    }
    return value;
}

}  // namespace kelomira::camera
