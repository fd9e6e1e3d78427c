/*
 * Range, name and angle helpers for pan, tilt and zoom that keep no state.
 */
#include "services/PtzTypes.h"

#include <algorithm>
#include <cmath>

namespace kelomira::camera {

bool PtzLimits::Accepts(const PtzPosition& position) const {
    const bool finite =
        std::isfinite(position.pan) && std::isfinite(position.tilt) && std::isfinite(position.zoom);
    return finite && position.pan >= 0 && position.pan <= 360 && position.tilt >= tiltMin &&
           position.tilt <= tiltMax && position.zoom >= 1 && position.zoom <= zoomMax;
}

bool IsMovementAction(std::string_view action) {
    // Case counts here: "Tour" is found, "tour" is not.
    return std::find(kMovementActions.begin(), kMovementActions.end(), action) != kMovementActions.end();
}

double WrapPan(double pan) {
    // fmod keeps the sign of pan: 725 gives 5, while -30 stays -30 and needs the added turn to
    // become 330.
    double wrapped = std::fmod(pan, 360.0);
    if (wrapped < 0) {
        wrapped += 360.0;
    }
    // fmod of a tiny negative value plus 360 rounds to 360 itself.
    return wrapped >= 360.0 ? 0.0 : wrapped;
}

}  // namespace kelomira::camera
