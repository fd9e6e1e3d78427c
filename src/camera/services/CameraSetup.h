#ifndef KELOMIRA_CAMERA_SERVICES_CAMERA_SETUP_H
#define KELOMIRA_CAMERA_SERVICES_CAMERA_SETUP_H

#include <cstdint>
#include <string>
#include <vector>

#include "services/PtzTypes.h"

namespace kelomira::camera {

struct Preset {
    int32_t number = 1;  // 1-based, unique
    std::string name;
    bool enabled = true;  // reported only
    PtzPosition position;
};

struct TourPoint {
    int32_t presetIndex = 0;  // preset number - 1
    int32_t duration = 5;     // dwell in tour seconds
    int32_t speed = 7;        // reported only; the camera travels at its own speeds
};

struct Tour {
    std::string name;
    bool enabled = true;  // reported only
    std::vector<TourPoint> points;
};

// What the camera is at start: its limits, speeds, presets, tours, position and movement function. Every
// tour point names an existing preset and every position lies within the limits.
struct CameraSetup {
    PtzLimits limits;
    PtzSpeeds speeds;
    int tourSecondMs = 1000;  // how long one second of a tour point's dwell lasts
    PtzPosition start{180, 30, 1};
    MovementFunction movement;
    std::vector<Preset> presets;
    std::vector<Tour> tours;

    // 12 presets whose fields of view lie inside the panorama frame, and 3 tours, the last without points.
    static CameraSetup Default();

    const Preset* FindPreset(int32_t number) const;
};

}  // namespace kelomira::camera

#endif
