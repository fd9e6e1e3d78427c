/*
 * Turns short texts into filled squares from small built-in bitmaps. Both DrawText forms share one
 * loop: the image form passes a callback that fills rectangles in a single colour, while the other
 * leaves the filling to its caller. Each character is looked up by Find and placed by its index in
 * the text, the same spacing TextWidth measures.
 */
#include "panorama/GlyphFont.h"

#include <array>
#include <cstdint>

namespace kelomira::camera::glyphs {

namespace {

// One byte a row, the leftmost pixel in bit 4.
using Glyph = std::array<uint8_t, kHeight>;

// The result points into static tables, so it stays valid after the call; null means the font has
// no such character.
const Glyph* Find(char character) {
    static constexpr Glyph kDigits[] = {
        {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
        {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
        {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
        {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
        {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
    };
    static constexpr Glyph kNorth = {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11};
    static constexpr Glyph kEast = {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F};
    static constexpr Glyph kSouth = {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E};
    static constexpr Glyph kWest = {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A};
    static constexpr Glyph kP = {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10};
    static constexpr Glyph kT = {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04};
    static constexpr Glyph kZ = {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F};
    static constexpr Glyph kColon = {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00};
    static constexpr Glyph kPoint = {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C};
    static constexpr Glyph kMinus = {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00};
    if (character >= '0' && character <= '9') {
        return &kDigits[character - '0'];
    }
    switch (character) {
        case 'N':
            return &kNorth;
        case 'E':
            return &kEast;
        case 'S':
            return &kSouth;
        case 'W':
            return &kWest;
        case 'P':
            return &kP;
        case 'T':
            return &kT;
        case 'Z':
            return &kZ;
        case ':':
            return &kColon;
        case '.':
            return &kPoint;
        case '-':
            return &kMinus;
        default:
            return nullptr;
    }
}

}  // namespace

// Three characters at scale 2 take (3 * 6 - 1) * 2 = 34 pixels, as no gap follows the last one.
// Empty text is handled apart because 0 - 1 would wrap around in unsigned arithmetic.
int TextWidth(std::string_view text, int scale) {
    // One blank font column between characters.
    return text.empty() ? 0 : static_cast<int>(text.size() * (kWidth + 1) - 1) * scale;
}

void DrawText(RgbImage& image, int left, int top, std::string_view text, int scale, Rgb colour) {
    DrawText(left, top, text, scale,
             [&image, colour](int x0, int y0, int x1, int y1) { image.FillRect(x0, y0, x1, y1, colour); });
}

// Nothing is clipped here: fill receives coordinates as computed, negative ones included.
void DrawText(int left, int top, std::string_view text, int scale, const SquareFill& fill) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Glyph* glyph = Find(text[i]);
        if (glyph == nullptr) {
            continue;
        }
        // Counted from the index, so a skipped character still takes up its cell. With left 10 and
        // scale 2, the third character starts at 10 + 2 * 6 * 2 = 34.
        const int glyphLeft = left + static_cast<int>(i) * (kWidth + 1) * scale;
        for (int row = 0; row < kHeight; ++row) {
            for (int column = 0; column < kWidth; ++column) {
                // Column 0 shifts by 4 and column 4 by 0, which reads the row from left to right.
                if (((*glyph)[row] >> (kWidth - 1 - column) & 1) != 0) {
                    const int x = glyphLeft + column * scale;
                    const int y = top + row * scale;
                    // Right and bottom are where the neighbouring squares begin, so fill has to
                    // treat them as exclusive for squares not to overlap.
                    fill(x, y, x + scale, y + scale);
                }
            }
        }
    }
}

}  // namespace kelomira::camera::glyphs
