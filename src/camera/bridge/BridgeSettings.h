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
    int pollMs = 200;             // between GetStatus requests while it moves
    int dwellMs = 300;            // after it stands, before the picture: lets the image settle
    TextCorners textCorners;      // left out of each picture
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

    // nullopt with *error naming the file and the field.
    static std::optional<BridgeSettings> Load(const std::string& path, std::string* error);
    static std::optional<BridgeSettings> Parse(const nlohmann::json& document, std::string* error);
};

}  // namespace kelomira::camera::bridge

#endif
