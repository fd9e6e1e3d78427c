#ifndef KELOMIRA_CAMERA_BRIDGE_SWEEP_GRID_H
#define KELOMIRA_CAMERA_BRIDGE_SWEEP_GRID_H

#include <vector>

#include "bridge/BridgeSettings.h"
#include "onvif/PositionMapping.h"
#include "services/PtzTypes.h"

namespace kelomira::camera::bridge {

// The positions a sweep visits, row by row from the top, at the camera's widest zoom: columns spread over the
// pan range and rows over the tilt range so that the fields of view (by the projection) cover both, each
// overlapping its neighbours by about a quarter, or by more where the text corners leave more out: the
// neighbours' pictures cover the corners, so the panorama has no holes where the pictures had text. A full
// circle of pan is spread evenly round; a part of it, and the tilt range, from one end's field of view to
// the other's (there the outer corners of the end pictures stay uncovered). The grid's size may be given
// instead.
std::vector<PtzPosition> SweepGrid(const onvif::PositionMapping& mapping, const SweepSettings& settings);

}  // namespace kelomira::camera::bridge

#endif
