#ifndef KELOMIRA_CAMERA_BRIDGE_BRIDGE_SETTINGS_H
#define KELOMIRA_CAMERA_BRIDGE_BRIDGE_SETTINGS_H

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bridge/TextCorners.h"
#include "services/CameraSetup.h"

namespace kelomira::camera::bridge {

// One axis of the bridge settings: the camera's range (its declared one unless given) and our units at the
// range's two ends.
struct AxisSettings {
    std::optional<std::pair<double, double>> range;
    std::pair<double, double> ours;
};

// How the sweep of a panorama runs: the grid (columns across the pan range, rows down the tilt range; 0 works
// them out from the field of view so that neighbours overlap) and its waits.
struct SweepSettings {
    int columns = 0;
    int rows = 0;
    int settleTimeoutMs = 20000;  // for the camera to stand at a grid position
    int pollMs = 50;              // between GetStatus requests while it moves: the sweep waits half of it
                                  // on average past each stand
    int dwellMs = 300;            // after it stands, before the picture: lets the image settle
    TextCorners textCorners;      // left out of each picture
};

// How the bridge steers a camera without absolute moves, and what our continuous speeds are to it.
struct SteeringSettings {
    double toleranceDegrees = 0.5;  // pan and tilt: a continuous move's axis stops this near its target
    double toleranceZoom = 0.1;     // in zoom factor
    double slowdownDegrees = 30;    // within this of its target an axis turns slower the nearer it gets
    double slowdownZoom = 5;
    int timeoutMs = 10000;  // a continuous move that is not there by then stops and fails
    int pollMs = 50;        // between the GetStatus requests of the closed loop
    // Our speeds at the camera's full generic velocity (1): degrees per second, zoom steps per second.
    double panSpeed = 180;
    double tiltSpeed = 90;
    double zoomSpeed = 20;
};

// The bridge's settings file (JSON), every member optional; docs/onvif.md describes them.
struct BridgeSettings {
    AxisSettings pan{std::nullopt, {0, 360}};
    AxisSettings tilt{std::nullopt, {75, -15}};
    AxisSettings zoom{std::nullopt, {1, 30}};
    SweepSettings sweep;
    int panoramaWidth = 2400;
    int panoramaHeight = 600;
    bool bridgeRunsTours = false;            // "tourRunner": "bridge" even when the camera has preset tours
    std::optional<std::vector<Tour>> tours;  // the tours the bridge runs; all presets in one without
    int tourSecondMs = 1000;
    int requestTimeoutMs = 10000;
    bool allowBasicAuth = false;  // HTTP Basic where the camera asks for it, over https only
    std::string tlsFingerprint;   // the camera's certificate's SHA-256, as NormalFingerprint gives it
    std::string profile;          // the media profile's token; empty for the first with a PTZ configuration
    SteeringSettings steering;

    // nullopt with *error naming the file and the field.
    static std::optional<BridgeSettings> Load(const std::string& path, std::string* error);
    static std::optional<BridgeSettings> Parse(const nlohmann::json& document, std::string* error);
};

}  // namespace kelomira::camera::bridge

#endif
