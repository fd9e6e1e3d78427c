#ifndef KELOMIRA_CAMERA_BRIDGE_CAMERA_STEERING_H
#define KELOMIRA_CAMERA_BRIDGE_CAMERA_STEERING_H

#include <array>
#include <chrono>
#include <mutex>

#include "bridge/BridgeSettings.h"
#include "bridge/StopSignal.h"
#include "onvif/PositionMapping.h"
#include "onvif/client/OnvifClient.h"
#include "onvif/client/OnvifResult.h"
#include "services/PtzTypes.h"

namespace kelomira::camera::bridge {

enum class MoveWay { Absolute, Relative, Continuous, None };

// How pan-tilt and zoom each reach a position.
struct SteeringWays {
    MoveWay panTilt = MoveWay::Absolute;
    MoveWay zoom = MoveWay::Absolute;
};

// Absolute where the camera declares it, else relative, else continuous, else none.
SteeringWays ChooseWays(const onvif::DeclaredSpaces& spaces);

// From one generic value of axis to another; the short way round when the axis spans a full circle.
double AxisDelta(const onvif::AxisMapping& axis, double from, double to);

// Takes a camera to a position whichever moves it has: AbsoluteMove; RelativeMove by the difference to where
// GetStatus says it is; or ContinuousMove closed by GetStatus, each axis slower the nearer it gets and
// stopped within its tolerance. A zoom the camera cannot move stays where it is.
class CameraSteering {
public:
    CameraSteering(onvif::OnvifClient& client, const onvif::PositionMapping& mapping, SteeringWays ways,
                   const SteeringSettings& settings);

    // Absolute and relative moves return once the camera took them (a translation beyond the declared range
    // goes in steps, each waited for); continuous ones once the camera is there. A continuous move that is
    // not there within the settings' bound, a failed request or a raised stop ends with Stop and a failure.
    onvif::Result<onvif::Done> MoveTo(const onvif::GenericPosition& target, StopSignal& stop);

    // Whether MoveTo returns as soon as the camera took the move: absolute moves only (or none of zoom).
    bool AtOnce() const {
        return ways_.panTilt == MoveWay::Absolute && ways_.zoom != MoveWay::Relative &&
               ways_.zoom != MoveWay::Continuous;
    }

    // Whether at lies within the tolerances of target (zoom only where the camera moves it).
    bool Reached(const onvif::GenericPosition& at, const onvif::GenericPosition& target) const;

    // ptz.moveContinuously: our speeds as generic velocities; all zero is a stop.
    onvif::Result<onvif::Done> Turn(const PtzVelocity& speed, std::chrono::milliseconds timeout);

private:
    onvif::Result<onvif::Done> MoveRelatively(const onvif::GenericPosition& target, bool panTilt, bool zoom,
                                              StopSignal& stop);
    onvif::Result<onvif::Done> MoveContinuously(const onvif::GenericPosition& target, bool panTilt, bool zoom,
                                                StopSignal& stop);
    // A distance in our units as one in the axis's generic units.
    static double GenericDistance(const onvif::AxisMapping& axis, double ours);

    onvif::OnvifClient& client_;
    const onvif::PositionMapping& mapping_;
    const SteeringWays ways_;
    const SteeringSettings settings_;

    std::mutex mutex_;
    // How far a relative translation of 1 turns pan, tilt and zoom in their position spaces, as last seen.
    std::array<double, 3> scale_{1, 1, 1};
    bool learnedPan_ = false;
};

}  // namespace kelomira::camera::bridge

#endif
