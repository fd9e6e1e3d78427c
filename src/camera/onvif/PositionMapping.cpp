/*
 * Converts pan, tilt and zoom between a camera's ranges and our units by a straight line per axis.
 * The two directions treat values out of range differently: ToOurs refuses the whole position if
 * one axis does not hold it, while ToGeneric moves each axis to its nearest end.
 */
#include "onvif/PositionMapping.h"

#include <algorithm>
#include <cmath>

namespace kelomira::camera::onvif {

namespace {

// A text number of the camera may round its last digit.
constexpr double kSlack = 1e-6;

}  // namespace

double AxisMapping::ToOurs(double generic) const {
    // An axis without a span would divide by zero below.
    if (high == low) {
        return oursAtLow;
    }
    // For the default tilt axis, 0 is halfway from -1 to 1, so the result is 75 + 0.5 * (-15 - 75)
    // = 30 degrees.
    return oursAtLow + (generic - low) / (high - low) * (oursAtHigh - oursAtLow);
}

double AxisMapping::ToGeneric(double ours) const {
    if (oursAtHigh == oursAtLow) {
        return low;
    }
    const double generic = low + (ours - oursAtLow) / (oursAtHigh - oursAtLow) * (high - low);
    // The ends are sorted because std::clamp needs its lower bound first.
    return std::clamp(generic, std::min(low, high), std::max(low, high));
}

bool AxisMapping::Holds(double generic) const {
    // The slack grows with the span: 0.000001 up to a span of 1, and 0.00036 for a span of 360.
    const double slack = kSlack * std::max(1.0, std::abs(high - low));
    return generic >= std::min(low, high) - slack && generic <= std::max(low, high) + slack;
}

PositionMapping PositionMapping::ForLimits(const PtzLimits& limits) {
    PositionMapping mapping;
    mapping.pan = {-1, 1, 0, 360};
    mapping.tilt = {-1, 1, limits.tiltMax, limits.tiltMin};
    mapping.zoom = {0, 1, 1, limits.zoomMax};
    return mapping;
}

std::optional<PtzPosition> PositionMapping::ToOurs(const GenericPosition& position) const {
    if (!pan.Holds(position.x) || !tilt.Holds(position.y) || !zoom.Holds(position.zoom)) {
        return std::nullopt;
    }
    return PtzPosition{WrapPan(pan.ToOurs(position.x)), tilt.ToOurs(position.y), zoom.ToOurs(position.zoom)};
}

GenericPosition PositionMapping::ToGeneric(const PtzPosition& position) const {
    const double first = std::min(pan.oursAtLow, pan.oursAtHigh);
    const double last = std::max(pan.oursAtLow, pan.oursAtHigh);
    double degrees = position.pan;
    // A full turn is made only if it lands within the axis. On an axis of -90 to 90 degrees, 200
    // stays as it is, since -160 is outside too, and ToGeneric then clamps it to the end at 90.
    while (degrees < first && degrees + 360 <= last + kSlack) {
        degrees += 360;
    }
    while (degrees > last && degrees - 360 >= first - kSlack) {
        degrees -= 360;
    }
    return {pan.ToGeneric(degrees), tilt.ToGeneric(position.tilt), zoom.ToGeneric(position.zoom)};
}

PtzLimits PositionMapping::Limits() const {
    PtzLimits limits;
    limits.tiltMin = std::min(tilt.oursAtLow, tilt.oursAtHigh);
    limits.tiltMax = std::max(tilt.oursAtLow, tilt.oursAtHigh);
    // The 1.0 keeps the reported maximum from falling below a factor of 1.
    limits.zoomMax = std::max({1.0, zoom.oursAtLow, zoom.oursAtHigh});
    return limits;
}

}  // namespace kelomira::camera::onvif
