#ifndef KELOMIRA_CAMERA_SERVICES_SETUP_READER_H
#define KELOMIRA_CAMERA_SERVICES_SETUP_READER_H

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "services/CameraSetup.h"

namespace kelomira::camera {

// The camera's setup from a scenario document (a JSON object): the default setup with what the document
// names replaced. nullopt with *error naming the field (such as "presets[2].Position") when a value is
// missing, of the wrong type, out of range or unknown.
std::optional<CameraSetup> ReadCameraSetup(const nlohmann::json& scenario, std::string* error);

}  // namespace kelomira::camera

#endif
