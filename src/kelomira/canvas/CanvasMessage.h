#pragma once

#include "device/DeviceRecords.h"
#include "toolkit/ColorRef.h"

#include <string>

namespace kelomira {

class CPainter;

// The yellow message the layers write over the canvas instead of their overlay (no panorama, a refused
// generation): centred in the box (cx - H/5, cy - H/11, cx + H/5, cy + H/11) of the canvas rectangle, H its
// height, the box height giving the font height.
constexpr ColorRef kCanvasMessageColour = 0x36F6F6;  // RGB(246, 246, 54)

void DrawCanvasMessage(CPainter& painter, const Rect& canvas, const std::string& text);

}  // namespace kelomira
