#pragma once

#include "device/DeviceRecords.h"

namespace kelomira {

// Fills list afresh with the camera's presets and their places on the canvas: the preset list, then the
// stored preset configuration parsed into the same record, then each preset's rectangle in canvas pixels. A
// failed first request leaves what the configuration gives; a failed configuration leaves the presets
// unplaced.
void LoadPresetList(PointList& list, int loginHandle, const Rect& canvas);

}  // namespace kelomira
