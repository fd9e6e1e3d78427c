/*
 * Keeps two running sums for each panorama pixel, of weighted colour and of weight, and divides
 * one by the other when the panorama is wanted. Add walks the panorama's pixels and looks up the
 * nearest picture pixel for each, so even a small picture leaves no gaps in its area.
 * PixelsSpanned lets a caller size a picture before adding it. Compose only reads the sums, so
 * more pictures may be added after it.
 */
#include "bridge/PanoramaComposer.h"

#include <algorithm>
#include <cmath>

namespace kelomira::camera::bridge {

namespace {

constexpr Rgb kUncovered{128, 128, 128};
// Over this share of the picture next to a corner left out, a picture gives way to its neighbours, so the
// cut leaves no seam.
constexpr double kCornerFeather = 0.1;

}  // namespace

// The casts come first so that the pixel counts are multiplied as size_t and not as int.
PanoramaComposer::PanoramaComposer(int width, int height, const TextCorners& leftOut)
    : width_(width),
      height_(height),
      leftOut_(leftOut),
      colour_(static_cast<std::size_t>(width) * height * 3, 0.0f),
      weight_(static_cast<std::size_t>(width) * height, 0.0f) {}

void PanoramaComposer::Add(const RgbImage& picture, const FrameArea& area) {
    const double areaWidth = area.right - area.left;
    const double areaHeight = area.bottom - area.top;
    // The comparisons are negated so that a NaN extent is turned away too.
    if (!(areaWidth > 0) || !(areaHeight > 0) || picture.Width() < 1 || picture.Height() < 1) {
        return;
    }
    const double unitsPerColumn = projection::kFrameWidth / width_;
    const double unitsPerRow = projection::kFrameHeight / height_;
    for (int y = 0; y < height_; ++y) {
        // Sampled at the pixel's centre: with 600 rows a row is 2 units, so row 0 looks at unit 1.
        const double v = ((y + 0.5) * unitsPerRow - area.top) / areaHeight;
        if (v < 0 || v >= 1) {
            continue;
        }
        // v is below 1, but the product may still round up to the height, hence the bound.
        const int sourceY = std::min(picture.Height() - 1, static_cast<int>(v * picture.Height()));
        const uint8_t* row = picture.Row(sourceY);
        const double vWeight = std::min(v, 1 - v);
        // The area may reach over either edge of the frame: its parts there belong at the other edge.
        for (double shift : {-projection::kFrameWidth, 0.0, projection::kFrameWidth}) {
            // With 2400 columns of 2 units, an area from -100 to 700 fills columns 0 to 349
            // unshifted and 2350 to 2399 when shifted right by the frame's width. The range of
            // columns is rounded outwards; the test on u settles which ones count.
            const double left = area.left + shift;
            const int first = std::max(0, static_cast<int>(std::floor(left / unitsPerColumn)));
            const int last =
                std::min(width_ - 1, static_cast<int>(std::ceil((left + areaWidth) / unitsPerColumn)));
            for (int x = first; x <= last; ++x) {
                const double u = ((x + 0.5) * unitsPerColumn - left) / areaWidth;
                if (u < 0 || u >= 1) {
                    continue;
                }
                // A point 0.05 outside a corner gets 0.05 / 0.1, half its weight, below. Without
                // corners the clearance is infinite and the factor stays 1.
                const double clearance = leftOut_.Clearance(u, v);
                if (clearance <= 0) {
                    continue;
                }
                const int sourceX = std::min(picture.Width() - 1, static_cast<int>(u * picture.Width()));
                // Never quite zero, so a pixel that only one picture's edge covers still shows it.
                const float weight = static_cast<float>(
                    std::min(u, 1 - u) * vWeight * std::min(1.0, clearance / kCornerFeather) + 1e-4);
                const std::size_t at = static_cast<std::size_t>(y) * width_ + x;
                const uint8_t* source = row + static_cast<std::size_t>(sourceX) * 3;
                colour_[at * 3] += weight * source[0];
                colour_[at * 3 + 1] += weight * source[1];
                colour_[at * 3 + 2] += weight * source[2];
                weight_[at] += weight;
            }
        }
    }
}

PictureSize PanoramaComposer::PixelsSpanned(const FrameArea& area) const {
    const auto pixels = [](double units, double unitsPerPixel) {
        // Far past any picture's side, and no overflow, however wide the area.
        const double spanned = std::min(std::ceil(units / unitsPerPixel), 1e6);
        // A zero, negative or NaN span fails this comparison and gives 1.
        return spanned >= 1 ? static_cast<int>(spanned) : 1;
    };
    return {pixels(area.right - area.left, projection::kFrameWidth / width_),
            pixels(area.bottom - area.top, projection::kFrameHeight / height_)};
}

RgbImage PanoramaComposer::Compose() const {
    RgbImage image(width_, height_);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * width_ + x;
            // Add gives each pixel it touches a weight above zero, so zero means that no picture
            // reached this one, and the division below has a divisor.
            if (weight_[at] <= 0) {
                image.Set(x, y, kUncovered);
                continue;
            }
            // The weighted mean: 200 at weight 0.3 and 100 at weight 0.1 give 70 / 0.4 = 175.
            const auto channel = [&](int c) {
                return static_cast<uint8_t>(
                    std::clamp(std::lround(colour_[at * 3 + c] / weight_[at]), 0L, 255L));
            };
            image.Set(x, y, {channel(0), channel(1), channel(2)});
        }
    }
    return image;
}

}  // namespace kelomira::camera::bridge
