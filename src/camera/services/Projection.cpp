/*
 * Converts between a camera position in degrees and zoom and a rectangle on the panorama frame.
 * Both directions share the same units-per-degree factors, so a box made from a position leads
 * back to about that position, apart from rounding and clamping. The vertical factor depends on
 * the tilt range, so both directions need the same limits, with tiltMax above tiltMin. Positions
 * must have a zoom above 0, since the field of view is divided by it.
 */
#include "services/Projection.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace kelomira::camera {

using namespace projection;

namespace {

// Frame units per degree along each axis.
double UnitsPerPanDegree() {
    return kFrameWidth / 360.0;
}
// A tilt range of -30 to 90 gives 1200 / 120 = 10 units per degree.
double UnitsPerTiltDegree(const PtzLimits& limits) {
    return kFrameHeight / (limits.tiltMax - limits.tiltMin);
}

// Clamping comes first so that the cast to int32 always fits. Halves round away from zero: 2.5 to
// 3, -2.5 to -3.
int32_t RoundToUnit(double value) {
    constexpr double kMax = std::numeric_limits<int32_t>::max();
    constexpr double kMin = std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(std::lround(std::clamp(value, kMin, kMax)));
}

// The zoom at which a field of view of fovDegrees spans extent units; any zoom fits an empty extent.
double ZoomFor(double extent, double fovDegrees, double unitsPerDegree) {
    return extent > 0 ? fovDegrees * unitsPerDegree / extent : std::numeric_limits<double>::infinity();
}

}  // namespace

FrameArea FieldOfView(const PtzPosition& position, const PtzLimits& limits) {
    const double centreX = position.pan * UnitsPerPanDegree();
    const double centreY = (position.tilt - limits.tiltMin) * UnitsPerTiltDegree(limits);
    // At zoom 2 the view is 30 degrees wide, which is 400 units, so each side lies 200 from the
    // centre.
    const double halfWidth = kHorizontalFieldOfView / position.zoom * UnitsPerPanDegree() / 2;
    const double halfHeight = kVerticalFieldOfView / position.zoom * UnitsPerTiltDegree(limits) / 2;
    return {centreX - halfWidth, centreY - halfHeight, centreX + halfWidth, centreY + halfHeight};
}

PanoramaBox PositionToBox(const PtzPosition& position, const PtzLimits& limits) {
    const FrameArea view = FieldOfView(position, limits);
    return {RoundToUnit(view.left), RoundToUnit(view.top), RoundToUnit(view.right), RoundToUnit(view.bottom)};
}

PtzPosition BoxToPosition(const PanoramaBox& box, const PtzLimits& limits) {
    // Sums in double: int32 corners near the limits would overflow.
    const double centreX = (static_cast<double>(box.left) + box.right) / 2;
    const double centreY = (static_cast<double>(box.top) + box.bottom) / 2;
    const double width = std::abs(static_cast<double>(box.right) - box.left);
    const double height = std::abs(static_cast<double>(box.bottom) - box.top);
    PtzPosition position;
    position.pan = WrapPan(centreX / UnitsPerPanDegree());
    position.tilt =
        std::clamp(limits.tiltMin + centreY / UnitsPerTiltDegree(limits), limits.tiltMin, limits.tiltMax);
    // The smaller zoom is the wider view, so it covers both sides: a width of 400 allows 800 / 400
    // = 2, and if the height allows only 1.5, 1.5 is taken.
    const double zoom = std::min(ZoomFor(width, kHorizontalFieldOfView, UnitsPerPanDegree()),
                                 ZoomFor(height, kVerticalFieldOfView, UnitsPerTiltDegree(limits)));
    // A box without width and height gives infinity and so ends at zoomMax; one wider than 800
    // units gives less than 1 and is held at 1.
    position.zoom = std::clamp(zoom, 1.0, limits.zoomMax);
    return position;
}

}  // namespace kelomira::camera
