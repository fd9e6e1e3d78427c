#pragma once

#include "toolkit/ColorRef.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kelomira {

// One drawing call of CPainter, kept so that it can be drawn later or compared with an earlier one.
struct PaintCall {
    enum Kind : uint8_t { Line, Frame, Fill, Caption, ProgressPie, ImageFile };

    Kind kind = Line;
    std::array<int, 10> values{};  // the call's integers, in the order the call takes them
    ColorRef colour = 0;
    bool opaque = false;    // a fill's
    std::string text = {};  // a caption's text or an image's path

    bool operator==(const PaintCall& other) const = default;
};

using PaintCalls = std::vector<PaintCall>;

// True when drawing a would give the same picture as drawing b. An image file may have changed behind the
// same path, so calls that draw one are never taken for the same.
bool SameDrawing(const PaintCalls& a, const PaintCalls& b);

}  // namespace kelomira
