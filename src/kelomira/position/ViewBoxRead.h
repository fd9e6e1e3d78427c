#pragma once

#include "device/DeviceRecords.h"
#include "position/ViewBoxCache.h"

namespace kelomira {

// The camera's status (its moving state and position) and the box its field of view covers on a canvas
// of canvasRect: ptz.getStatus, then keloMiraControl.getKeloMiraPoints. status starts empty; false when the
// status could not be read, which leaves the box empty. Safe from any thread.
bool ReadViewBox(int loginHandle, const Rect& canvasRect, PtzStatus& status);
// The same, asking for the box only when cache holds none for the position on canvasRect, and keeping
// the box it was given there.
bool ReadViewBox(int loginHandle, const Rect& canvasRect, PtzStatus& status, CViewBoxCache& cache);

// Whether the status says the camera is moving.
bool IsMoving(const PtzStatus& status);

}  // namespace kelomira
