#ifndef KELOMIRA_CAMERA_SCENARIO_H
#define KELOMIRA_CAMERA_SCENARIO_H

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "onvif/face/FaceScenario.h"
#include "panorama/PanoramaSettings.h"
#include "rpc/Faults.h"
#include "services/CameraSetup.h"
#include "snapshot/SnapshotSettings.h"

namespace kelomira::camera {

// A scenario file: one JSON object with the camera's setup (services/SetupReader.h) and "faults". The whole
// document stays available to the services.
struct Scenario {
    nlohmann::json document = nlohmann::json::object();
    CameraSetup setup = CameraSetup::Default();
    std::map<std::string, Fault> faults;
    PanoramaSettings panorama;  // the "panorama" section: generation, picture and web server
    SnapshotSettings snapshot;  // the "snapshot" section: the live picture
    onvif::FaceScenario onvif;  // the "onvif" section: how the ONVIF face plays its device

    // nullopt with *error saying what is wrong (file, parse position, the field or fault entry).
    static std::optional<Scenario> Load(const std::string& path, std::string* error);
    static std::optional<Scenario> Parse(const std::string& text, std::string* error);
};

}  // namespace kelomira::camera

#endif
