#ifndef KELOMIRA_CAMERA_PANORAMA_GLYPH_FONT_H
#define KELOMIRA_CAMERA_PANORAMA_GLYPH_FONT_H

#include <functional>
#include <string_view>

#include "panorama/RgbImage.h"

namespace kelomira::camera {

// A 5 x 7 pixel font with just what the pictures write: the digits, the compass letters N, E, S, W, the
// letters P, T and Z of a position, and ':', '.' and '-'. Other characters leave a blank of the same width.
// Each font pixel becomes a scale x scale square.
namespace glyphs {

inline constexpr int kWidth = 5;
inline constexpr int kHeight = 7;

// Fills one font pixel's square: left, top, right, bottom.
using SquareFill = std::function<void(int, int, int, int)>;

int TextWidth(std::string_view text, int scale);
void DrawText(RgbImage& image, int left, int top, std::string_view text, int scale, Rgb colour);
// The same squares handed to fill, for a picture laid out in other pixels than it is drawn in.
void DrawText(int left, int top, std::string_view text, int scale, const SquareFill& fill);

}  // namespace glyphs

}  // namespace kelomira::camera

#endif
