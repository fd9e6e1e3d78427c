#pragma once

#include "panels/TourRecords.h"

namespace kelomira {

// Gives every tour point the rectangle of the first preset whose number is the point's preset index + 1; a
// point that names no preset keeps the rectangle it has.
void AttachPresetRects(PtzTourList& tours, const PointList& presets);

// For every tour below paths.count (the caller sets it): a path from the middle of each point's right edge to
// the middle of the next point's left edge. A tour without points leaves its path as it was.
void BuildTourPaths(const PtzTourList& tours, TourPathList& paths);

}  // namespace kelomira
