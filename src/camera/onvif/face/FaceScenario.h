#ifndef KELOMIRA_CAMERA_ONVIF_FACE_SCENARIO_H
#define KELOMIRA_CAMERA_ONVIF_FACE_SCENARIO_H

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace kelomira::camera::onvif {

// The scenario's "onvif" section: how the ONVIF face plays its device.
struct FaceScenario {
    std::chrono::seconds clockOffset{0};  // the device's clock runs this far ahead (behind when negative)
};

// Reads scenario["onvif"] (the defaults without one); nullopt with *error naming the field.
std::optional<FaceScenario> ReadFaceScenario(const nlohmann::json& scenario, std::string* error);

}  // namespace kelomira::camera::onvif

#endif
