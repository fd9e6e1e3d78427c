#ifndef KELOMIRA_CAMERA_SERVICES_PTZ_TYPES_H
#define KELOMIRA_CAMERA_SERVICES_PTZ_TYPES_H

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelomira::camera {

// Pan and tilt in degrees, zoom as a magnification factor: the order of "position" on the wire.
struct PtzPosition {
    double pan = 0;
    double tilt = 0;
    double zoom = 1;
};

// Pan always covers [0, 360); the panorama's top edge is tiltMin, its bottom edge tiltMax.
struct PtzLimits {
    double tiltMin = -15;
    double tiltMax = 75;
    double zoomMax = 30;

    // The range a request may name: pan up to 360 inclusive, since "%f" can round 359.9999996 up.
    bool Accepts(const PtzPosition& position) const;
};

// Degrees per second for pan and tilt, zoom factor per second.
struct PtzSpeeds {
    double pan = 180;
    double tilt = 90;
    double zoom = 20;
};

// A continuous move's signed speeds: degrees per second for pan and tilt, zoom steps per second.
struct PtzVelocity {
    double pan = 0;
    double tilt = 0;
    double zoom = 0;
};

// A box in the panorama frame: [left, top, right, bottom].
struct PanoramaBox {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// The function the camera runs now, as "configManager.getConfig" "PtzMovement" reports it.
struct MovementFunction {
    std::string action = "None";
    int32_t number = 0;
};

inline constexpr std::array<std::string_view, 7> kMovementActions = {"None",    "Scan",   "Pattern", "Tour",
                                                                     "AutoPan", "Preset", "HeatMap"};

bool IsMovementAction(std::string_view action);

// Pan brought into [0, 360).
double WrapPan(double pan);

}  // namespace kelomira::camera

#endif
