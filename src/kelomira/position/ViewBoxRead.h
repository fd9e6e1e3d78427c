#pragma once

#include "device/DeviceRecords.h"

namespace kelomira {

// The camera's status (its moving state and position) and the box its field of view covers on a canvas
// of canvasRect: ptz.getStatus, then keloMiraControl.getKeloMiraPoints. status starts empty; false when the
// status could not be read, which leaves the box empty. Safe from any thread.
bool ReadViewBox(int loginHandle, const Rect& canvasRect, PtzStatus& status);

// Whether the status says the camera is moving.
bool IsMoving(const PtzStatus& status);

}  // namespace kelomira
