#ifndef KELOMIRA_CAMERA_SERVICES_PROJECTION_H
#define KELOMIRA_CAMERA_SERVICES_PROJECTION_H

#include "services/PtzTypes.h"

namespace kelomira::camera {

// Where the camera looks, in the panorama frame of 4800 x 1200 units: pan runs across the frame's width,
// tilt from tiltMin (top) to tiltMax (bottom) down its height, and the field of view at the zoom sets the
// box's size. Shared by the point requests and the panorama picture, so a box shows what the camera sees.
namespace projection {

inline constexpr double kFrameWidth = 4800;
inline constexpr double kFrameHeight = 1200;
inline constexpr double kHorizontalFieldOfView = 60;                             // degrees at zoom 1
inline constexpr double kVerticalFieldOfView = kHorizontalFieldOfView * 9 / 16;  // 16:9 picture

}  // namespace projection

// An area of the panorama frame in fractional units: [left, top, right, bottom].
struct FrameArea {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// The field of view at position, exactly; it may reach over the frame's edges.
FrameArea FieldOfView(const PtzPosition& position, const PtzLimits& limits);

// The field of view at position, rounded to whole units; it may reach over the frame's edges.
PanoramaBox PositionToBox(const PtzPosition& position, const PtzLimits& limits);

// The position whose field of view is centred on box and just covers it (the zoom that fits both its width
// and its height), tilt and zoom clamped to limits. Corners may come in either order.
PtzPosition BoxToPosition(const PanoramaBox& box, const PtzLimits& limits);

}  // namespace kelomira::camera

#endif
