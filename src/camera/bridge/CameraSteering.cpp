/*
 * Drives a camera to a target in its own generic units, mixing absolute, relative and continuous
 * moves, as pan-tilt and zoom may each go a different way. MoveTo sends the absolute part first,
 * then hands the remaining axes to MoveRelatively, which measures after each step, or to
 * MoveContinuously, which sets new velocities at each poll. Tolerances and slowdowns come in our
 * units and are turned into generic distances for comparison with positions. Turn stands apart: it
 * has no target and passes a speed on as a velocity. The scale learned from relative moves
 * outlives a call and is guarded by the mutex.
 */
#include "bridge/CameraSteering.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "bridge/CameraMotion.h"

namespace kelomira::camera::bridge {

using onvif::Done;
using onvif::GenericPosition;
using onvif::PtzVector;
using onvif::Result;

namespace {

// Below this share of full velocity a camera may not turn at all.
constexpr double kSlowestVelocity = 0.02;
// A relative move gets this many steps to come within its tolerances.
constexpr int kMostRelativeSteps = 6;

MoveWay WayOf(bool absolute, bool relative, bool continuous) {
    if (absolute) {
        return MoveWay::Absolute;
    }
    if (relative) {
        return MoveWay::Relative;
    }
    return continuous ? MoveWay::Continuous : MoveWay::None;
}

// The velocity that takes an axis over error: none within tolerance, full beyond slowdown, in between in
// proportion, never below the slowest the camera turns; within the declared velocity range.
double VelocityFor(double error, double tolerance, double slowdown, double low, double high) {
    if (std::fabs(error) <= tolerance) {
        return 0;
    }
    // With a slowdown of 30 degrees, an error of 15 gives half velocity, and one of 0.55 would
    // give 0.018, which is raised to 0.02 so that the axis still creeps in.
    const double share = std::clamp(std::fabs(error) / slowdown, kSlowestVelocity, 1.0);
    // The sign for a negative error comes from low itself: with a range of -1 to 1, a share of 0.5
    // becomes -0.5.
    return error > 0 ? share * high : share * low;
}

// Our speed as a generic velocity of axis: full velocity is fullSpeed, in the direction the axis runs.
double VelocityOf(const onvif::AxisMapping& axis, double speed, double fullSpeed, double low, double high) {
    // An axis may run against our units. With 75 at its low end and -15 at its high end the
    // quotient is negative, so a positive speed of ours must become a negative velocity.
    const bool forward = (axis.high - axis.low) / (axis.oursAtHigh - axis.oursAtLow) > 0;
    const double share = std::clamp((forward ? speed : -speed) / fullSpeed, -1.0, 1.0);
    // Here the share already carries the sign, so low is negated to keep it: a share of -0.5 with
    // low at -1 gives -0.5. Speeds above fullSpeed have been clamped to full velocity.
    return share >= 0 ? share * high : share * -low;
}

}  // namespace

// Pan-tilt and zoom are chosen independently, so one camera can take absolute pan-tilt moves and
// still need continuous ones for zoom.
SteeringWays ChooseWays(const onvif::DeclaredSpaces& spaces) {
    return {WayOf(spaces.absolutePanTilt, spaces.relativePanTilt, spaces.continuousPanTilt),
            WayOf(spaces.absoluteZoom, spaces.relativeZoom, spaces.continuousZoom)};
}

double AxisDelta(const onvif::AxisMapping& axis, double from, double to) {
    double delta = to - from;
    // A span of 360 in our units marks a full circle, where both ends are the same direction. On a
    // generic range of -1 to 1, going from 0.9 to -0.9 is a plain difference of -1.8, which the
    // remainder by 2 turns into 0.2 across the seam.
    if (std::fabs(std::fabs(axis.oursAtHigh - axis.oursAtLow) - 360) < 1e-9) {
        const double span = axis.high - axis.low;
        delta = std::remainder(delta, span);  // into [-span / 2, span / 2]
    }
    return delta;
}

// The client and the mapping are held by reference and must outlive this object; the ways and
// settings are copied and stay fixed.
CameraSteering::CameraSteering(onvif::OnvifClient& client, const onvif::PositionMapping& mapping,
                               SteeringWays ways, const SteeringSettings& settings)
    : client_(client), mapping_(mapping), ways_(ways), settings_(settings) {}

double CameraSteering::GenericDistance(const onvif::AxisMapping& axis, double ours) {
    // The absolute value keeps this a distance on axes that run against our units. For 360 degrees
    // over -1 to 1, 0.5 degrees becomes about 0.0028.
    return ours * std::fabs((axis.high - axis.low) / (axis.oursAtHigh - axis.oursAtLow));
}

bool CameraSteering::Reached(const GenericPosition& at, const GenericPosition& target) const {
    return std::fabs(AxisDelta(mapping_.pan, at.x, target.x)) <=
               GenericDistance(mapping_.pan, settings_.toleranceDegrees) &&
           std::fabs(target.y - at.y) <= GenericDistance(mapping_.tilt, settings_.toleranceDegrees) &&
           (ways_.zoom == MoveWay::None ||
            std::fabs(target.zoom - at.zoom) <= GenericDistance(mapping_.zoom, settings_.toleranceZoom));
}

// An absolute part is sent without waiting for it to finish, so a zoom that goes another way
// starts while pan and tilt may still be travelling. The first failure ends the call, and later
// parts are not sent. An axis whose way is None is left out without an error.
Result<Done> CameraSteering::MoveTo(const GenericPosition& target, StopSignal& stop) {
    PtzVector absolute;
    if (ways_.panTilt == MoveWay::Absolute) {
        absolute.panTilt = std::pair{target.x, target.y};
    }
    if (ways_.zoom == MoveWay::Absolute) {
        absolute.zoom = target.zoom;
    }
    if (absolute.panTilt || absolute.zoom) {
        if (Result<Done> moved = client_.AbsoluteMove(absolute); !moved) {
            return moved;
        }
    }
    const bool relativePanTilt = ways_.panTilt == MoveWay::Relative;
    const bool relativeZoom = ways_.zoom == MoveWay::Relative;
    if (relativePanTilt || relativeZoom) {
        if (Result<Done> moved = MoveRelatively(target, relativePanTilt, relativeZoom, stop); !moved) {
            return moved;
        }
    }
    const bool continuousPanTilt = ways_.panTilt == MoveWay::Continuous;
    const bool continuousZoom = ways_.zoom == MoveWay::Continuous;
    if (continuousPanTilt || continuousZoom) {
        return MoveContinuously(target, continuousPanTilt, continuousZoom, stop);
    }
    return Done{};
}

// Each step measures what is left, sends it as a translation, waits for the camera to stand and
// compares the distance sent with the distance gone. That corrects the scale for the next step, so
// a first step that goes too far or not far enough is made up for by the following ones.
Result<Done> CameraSteering::MoveRelatively(const GenericPosition& target, bool panTilt, bool zoom,
                                            StopSignal& stop) {
    const onvif::DeclaredRanges& range = client_.Spaces().translation;
    const double tolerance[3] = {GenericDistance(mapping_.pan, settings_.toleranceDegrees),
                                 GenericDistance(mapping_.tilt, settings_.toleranceDegrees),
                                 GenericDistance(mapping_.zoom, settings_.toleranceZoom)};
    const bool moves[3] = {panTilt, panTilt, zoom};
    Result<onvif::DeviceStatus> status = client_.GetStatus();
    if (!status) {
        return Result<Done>::Failure(status.Error());
    }
    GenericPosition from = status->position;
    for (int step = 0; step < kMostRelativeSteps; ++step) {
        const double wanted[3] = {AxisDelta(mapping_.pan, from.x, target.x), target.y - from.y,
                                  target.zoom - from.zoom};
        bool there = true;
        for (int axis = 0; axis < 3; ++axis) {
            // An axis this call does not move counts as there, or its difference would keep the
            // loop going for nothing.
            there = there && (!moves[axis] || std::fabs(wanted[axis]) <= tolerance[axis]);
        }
        if (there) {
            return Done{};
        }
        std::array<double, 3> scale;
        bool learnedPan = false;
        {
            // Copied under the lock, which is then released, so the mutex is not held during the
            // requests and the wait below.
            std::lock_guard lock(mutex_);
            scale = scale_;
            learnedPan = learnedPan_;
        }
        // Until the pan's scale is known, half a circle at most: a whole one would look like no move at all.
        const double panLimit = learnedPan ? 1e9 : 0.5;
        // Wanted distances are in position units; dividing by the scale makes them translations.
        // What the clamp cuts off remains in the next step's difference. Once the pan's scale is
        // known, 1e9 leaves the declared range as the only limit.
        const double sent[3] = {std::clamp(wanted[0] / scale[0], std::max(range.panLow, -panLimit),
                                           std::min(range.panHigh, panLimit)),
                                std::clamp(wanted[1] / scale[1], range.tiltLow, range.tiltHigh),
                                std::clamp(wanted[2] / scale[2], range.zoomLow, range.zoomHigh)};
        PtzVector translation;
        if (panTilt) {
            translation.panTilt = std::pair{sent[0], sent[1]};
        }
        if (zoom) {
            translation.zoom = sent[2];
        }
        if (Result<Done> moved = client_.RelativeMove(translation); !moved) {
            return moved;
        }
        // The camera has to stand before it is measured: a position read on the way would give too
        // short a distance and so a wrong scale.
        Result<PtzPosition> standing =
            WaitUntilStanding(client_, mapping_, settings_.timeoutMs, settings_.pollMs, stop);
        if (!standing) {
            return Result<Done>::Failure(standing.Error());
        }
        // The wait answers in our units, while the differences and the scale are in generic ones.
        const GenericPosition now = mapping_.ToGeneric(*standing);
        // Cameras differ in how far a translation of 1 goes (a whole range, or as far as a position of 1):
        // what this one did tells.
        const double went[3] = {AxisDelta(mapping_.pan, from.x, now.x), now.y - from.y, now.zoom - from.zoom};
        std::lock_guard lock(mutex_);
        for (int axis = 0; axis < 3; ++axis) {
            // A translation of 1e-3 or less says too little about the scale; its ratio of 0 fails
            // the check below and leaves the old value.
            const double ratio = std::fabs(sent[axis]) > 1e-3 ? went[axis] / sent[axis] : 0;
            // The bounds reject an axis that hardly moved or went the wrong way, and keep the
            // scale positive for the division above. For example, 0.4 sent and 0.8 gone gives 2;
            // the remaining -0.4 then goes out as -0.2.
            if (moves[axis] && ratio > 0.05 && ratio < 20) {
                scale_[axis] = ratio;
                learnedPan_ = learnedPan_ || axis == 0;
            }
        }
        from = now;
    }
    return Result<Done>::Failure("ONVIF RelativeMove: the camera did not get there in " +
                                 std::to_string(kMostRelativeSteps) + " steps");
}

// A closed loop: each pass reads the position, works out fresh velocities from the remaining
// errors, and stops pan-tilt and zoom separately as each arrives.
Result<Done> CameraSteering::MoveContinuously(const GenericPosition& target, bool panTilt, bool zoom,
                                              StopSignal& stop) {
    const onvif::DeclaredRanges& range = client_.Spaces().velocity;
    const double panTolerance = GenericDistance(mapping_.pan, settings_.toleranceDegrees);
    const double tiltTolerance = GenericDistance(mapping_.tilt, settings_.toleranceDegrees);
    const double zoomTolerance = GenericDistance(mapping_.zoom, settings_.toleranceZoom);
    const double panSlowdown = GenericDistance(mapping_.pan, settings_.slowdownDegrees);
    const double tiltSlowdown = GenericDistance(mapping_.tilt, settings_.slowdownDegrees);
    const double zoomSlowdown = GenericDistance(mapping_.zoom, settings_.slowdownZoom);
    // Each request turns the camera a little longer than the loop takes to send the next, so that a bridge
    // that goes away leaves no camera turning for long.
    const auto turnFor = std::chrono::milliseconds(std::max(1000, 5 * settings_.pollMs));
    // Names only the axes this call moves, as the others may be under way by an absolute move sent
    // just before.
    const auto stopAll = [&] { client_.Stop(panTilt, zoom); };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(settings_.timeoutMs);
    // These start as true for the axes to move, so a target already reached on the first pass
    // still sends a Stop.
    bool panTiltTurns = panTilt;
    bool zoomTurns = zoom;
    for (;;) {
        Result<onvif::DeviceStatus> status = client_.GetStatus();
        if (!status) {
            // The last velocity sent would otherwise run on until its turnFor expires.
            stopAll();
            return Result<Done>::Failure(status.Error());
        }
        const GenericPosition& now = status->position;
        PtzVector velocity;
        if (panTilt) {
            const double x = VelocityFor(AxisDelta(mapping_.pan, now.x, target.x), panTolerance, panSlowdown,
                                         range.panLow, range.panHigh);
            const double y =
                VelocityFor(target.y - now.y, tiltTolerance, tiltSlowdown, range.tiltLow, range.tiltHigh);
            // Pan and tilt share one vector, so an axis that has arrived gets 0 while the other
            // still turns. Should it leave its tolerance again, the next pass gives it a velocity
            // again.
            if (x != 0 || y != 0) {
                velocity.panTilt = std::pair{x, y};
            } else if (panTiltTurns) {
                client_.Stop(true, false);
            }
            panTiltTurns = velocity.panTilt.has_value();
        }
        if (zoom) {
            const double z = VelocityFor(target.zoom - now.zoom, zoomTolerance, zoomSlowdown, range.zoomLow,
                                         range.zoomHigh);
            if (z != 0) {
                velocity.zoom = z;
            } else if (zoomTurns) {
                client_.Stop(false, true);
            }
            zoomTurns = velocity.zoom.has_value();
        }
        // Tested before the deadline, so a move found at its target on a late pass still succeeds.
        if (!panTiltTurns && !zoomTurns) {
            return Done{};
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            stopAll();
            return Result<Done>::Failure("ONVIF ContinuousMove: the camera did not reach its target within " +
                                         std::to_string(settings_.timeoutMs) + " ms");
        }
        if (Result<Done> turned = client_.ContinuousMove(velocity, turnFor); !turned) {
            stopAll();
            return turned;
        }
        // A raised stop is another command's: it tells the camera what to do next.
        if (!stop.Wait(settings_.pollMs)) {
            return Result<Done>::Failure("ONVIF ContinuousMove: the move ended for another command");
        }
    }
}

// Sends one request and does not follow the position; the timeout goes along with it to bound the
// turn.
Result<Done> CameraSteering::Turn(const PtzVelocity& speed, std::chrono::milliseconds timeout) {
    if (speed.pan == 0 && speed.tilt == 0 && speed.zoom == 0) {
        return client_.Stop();
    }
    const onvif::DeclaredSpaces& spaces = client_.Spaces();
    // Both checks come before anything is sent, so a speed the camera can only partly carry out
    // moves nothing. A zero speed on an undeclared axis is no error.
    if ((speed.pan != 0 || speed.tilt != 0) && !spaces.continuousPanTilt) {
        return Result<Done>::Failure("ONVIF ContinuousMove: the camera declares no continuous pan and tilt");
    }
    if (speed.zoom != 0 && !spaces.continuousZoom) {
        return Result<Done>::Failure("ONVIF ContinuousMove: the camera declares no continuous zoom");
    }
    const onvif::DeclaredRanges& range = spaces.velocity;
    PtzVector velocity;
    // A declared axis is sent even at speed 0, so panning alone also tells a continuous zoom to
    // stand still.
    if (spaces.continuousPanTilt) {
        velocity.panTilt = std::pair{
            VelocityOf(mapping_.pan, speed.pan, settings_.panSpeed, range.panLow, range.panHigh),
            VelocityOf(mapping_.tilt, speed.tilt, settings_.tiltSpeed, range.tiltLow, range.tiltHigh)};
    }
    if (spaces.continuousZoom) {
        velocity.zoom =
            VelocityOf(mapping_.zoom, speed.zoom, settings_.zoomSpeed, range.zoomLow, range.zoomHigh);
    }
    return client_.ContinuousMove(velocity, timeout);
}

}  // namespace kelomira::camera::bridge
