#ifndef KELOMIRA_CAMERA_BRIDGE_CAMERA_MOTION_H
#define KELOMIRA_CAMERA_BRIDGE_CAMERA_MOTION_H

#include "bridge/StopSignal.h"
#include "onvif/PositionMapping.h"
#include "onvif/client/OnvifClient.h"
#include "onvif/client/OnvifResult.h"

namespace kelomira::camera::bridge {

// Where the camera stands, in our units; a failure when it reports a position outside its declared ranges.
onvif::Result<PtzPosition> CurrentPosition(onvif::OnvifClient& client, const onvif::PositionMapping& mapping,
                                           bool* moving = nullptr);

// Asks GetStatus every pollMs until the camera stands ("IDLE"), and answers where; a failure when it does not
// within timeoutMs, when a request fails, or when stop is raised.
onvif::Result<PtzPosition> WaitUntilStanding(onvif::OnvifClient& client,
                                             const onvif::PositionMapping& mapping, int timeoutMs, int pollMs,
                                             StopSignal& stop);

}  // namespace kelomira::camera::bridge

#endif
