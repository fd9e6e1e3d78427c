#ifndef KELOMIRA_CAMERA_PANORAMA_GLYPH_FONT_H
#define KELOMIRA_CAMERA_PANORAMA_GLYPH_FONT_H

#include <string_view>

#include "RgbImage.h"

namespace kelomira::camera {

// A 5 x 7 pixel font with just what the panorama writes: the digits and the compass letters N, E, S, W.
// Other characters leave a blank of the same width. Each font pixel becomes a scale x scale square.
namespace glyphs {

inline constexpr int kWidth = 5;
inline constexpr int kHeight = 7;

int TextWidth(std::string_view text, int scale);
void DrawText(RgbImage& image, int left, int top, std::string_view text, int scale, Rgb colour);

}  // namespace glyphs

}  // namespace kelomira::camera

#endif
