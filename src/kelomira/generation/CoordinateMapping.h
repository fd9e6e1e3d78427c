#pragma once

#include "device/DeviceRecords.h"

namespace kelomira {

// The camera's panorama frame, in which it describes every place on the panorama.
constexpr Rect PanoramaRect{0, 0, 4800, 1200};

// r, given in the source frame, mapped into the target frame. Near edges are measured from the near side and
// far edges from the far side, so truncation moves every edge outward. A source frame without width (or
// height) maps every horizontal (vertical) coordinate onto the target's near edge.
Rect RescaleRect(const Rect& target, const Rect& r, const Rect& source);

// Moves r by the drag (x1, y1) -> (x2, y2) into result, each axis only where it stays within bounds.
void MoveRectWithin(int x1, int y1, int x2, int y2, const Rect& bounds, const Rect& r, Rect& result);

// Camera positions -> boxes in view pixels: asks the camera for each entry's panorama box, clamps it to the
// panorama frame and maps it into view.
void GetKeloMiraPoints(PointList& list, int loginHandle, const Rect& view);

// Boxes in view pixels -> camera positions: sends the boxes in panorama units and parses the positions into
// list.
void GetPtzCoordinate(PointList& list, int loginHandle, const Rect& view);

}  // namespace kelomira
