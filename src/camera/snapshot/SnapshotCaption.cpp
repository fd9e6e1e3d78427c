/*
 * Formats a time and a camera position as two short lines and paints them on a picture. CaptionFor
 * makes the text without touching an image, and DrawCaption lays it out from the image's height
 * and the measured text width. Its box is filled before the text, which would otherwise be
 * covered.
 */
#include "snapshot/SnapshotCaption.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "panorama/GlyphFont.h"

namespace kelomira::camera {

namespace {

constexpr Rgb kText{255, 255, 255};
constexpr Rgb kBox{20, 30, 50};

// One decimal without a locale; a value that rounds to zero shows no minus sign.
std::string OneDecimal(double value) {
    // Adding 0.0 turns a negative zero into plain zero: -0.04 rounds to -0.0 and prints as "0.0".
    const double rounded = std::round(value * 10) / 10 + 0.0;
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, rounded, std::chars_format::fixed, 1);
    // A value too long for the buffer shows as "-".
    return ec == std::errc() ? std::string(text, end) : std::string("-");
}

}  // namespace

SnapshotCaption CaptionFor(std::chrono::system_clock::time_point time, const PtzPosition& position) {
    using namespace std::chrono;
    // Floor, unlike a cast, rounds down before the epoch too, so tenths stays from 0 to 9: -50 ms
    // is second -1 with 950 ms left, tenths 9.
    const auto sinceEpoch = floor<milliseconds>(time.time_since_epoch());
    const std::time_t seconds = floor<std::chrono::seconds>(sinceEpoch).count();
    const int tenths = static_cast<int>(sinceEpoch.count() - seconds * 1000LL) / 100;
    std::tm local{};
    localtime_r(&seconds, &local);
    char clock[64];
    std::snprintf(clock, sizeof clock, "%04d-%02d-%02d %02d:%02d:%02d.%d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, tenths);
    // 359.96 shows as 0.0, as the camera reports it, not as 360.0.
    const double pan = WrapPan(std::round(position.pan * 10) / 10);
    return {clock,
            "P " + OneDecimal(pan) + " T " + OneDecimal(position.tilt) + " Z " + OneDecimal(position.zoom)};
}

void DrawCaption(RgbImage& image, const SnapshotCaption& caption) {
    // A picture 360 high gets scale 2, hence margin 6 and padding 4; one under 180 would get 0 and
    // is held at 1.
    const int scale = std::max(1, image.Height() / 180);
    const int margin = 3 * scale;
    const int padding = 2 * scale;
    const int lineHeight = (glyphs::kHeight + 3) * scale;
    const int textWidth =
        std::max(glyphs::TextWidth(caption.time, scale), glyphs::TextWidth(caption.position, scale));
    const int right = std::min(image.Width(), margin + 2 * padding + textWidth);
    // Each line height includes a gap of 3 * scale below the glyphs; the last line's gap is taken
    // off so the padding is even.
    const int bottom = std::min(image.Height(), margin + 2 * padding + 2 * lineHeight - 3 * scale);
    image.FillRect(margin, margin, right, bottom, kBox);
    glyphs::DrawText(image, margin + padding, margin + padding, caption.time, scale, kText);
    glyphs::DrawText(image, margin + padding, margin + padding + lineHeight, caption.position, scale, kText);
}

}  // namespace kelomira::camera
