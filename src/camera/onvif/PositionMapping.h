#ifndef KELOMIRA_CAMERA_ONVIF_POSITION_MAPPING_H
#define KELOMIRA_CAMERA_ONVIF_POSITION_MAPPING_H

#include <optional>

#include "services/PtzTypes.h"

namespace kelomira::camera::onvif {

// A PTZ position in an ONVIF camera's absolute spaces: pan x, tilt y, zoom.
struct GenericPosition {
    double x = 0;
    double y = 0;
    double zoom = 0;
};

// One axis: the camera's range, from low to high, and what our units are at each end (degrees for pan and
// tilt, the magnification factor for zoom). In between it is linear; either end may be the larger number in
// our units, so an axis that runs the other way round is a swap of the two.
struct AxisMapping {
    double low = -1;
    double high = 1;
    double oursAtLow = 0;
    double oursAtHigh = 360;

    double ToOurs(double generic) const;
    double ToGeneric(double ours) const;
    // Within [low, high], with a little slack for the rounding of a text number.
    bool Holds(double generic) const;
};

// Between our positions (pan 0 to 360 degrees, tilt in degrees, zoom factor) and a camera's spaces.
struct PositionMapping {
    AxisMapping pan;
    AxisMapping tilt{-1, 1, 75, -15};
    AxisMapping zoom{0, 1, 1, 30};

    // The mapping the simulated camera's ONVIF face declares for its limits: pan -1..1 over 0..360 degrees,
    // tilt 1 (up) at tiltMin down to -1 at tiltMax, zoom 0..1 over 1..zoomMax.
    static PositionMapping ForLimits(const PtzLimits& limits);

    // nullopt when the camera's position lies outside its ranges.
    std::optional<PtzPosition> ToOurs(const GenericPosition& position) const;
    // Pan is brought into the pan axis's span of degrees first (350 is -10 for a camera of -180..180).
    GenericPosition ToGeneric(const PtzPosition& position) const;
    // The limits our protocol reports: tilt and zoom as the ranges reach.
    PtzLimits Limits() const;
};

}  // namespace kelomira::camera::onvif

#endif
