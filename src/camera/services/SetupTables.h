#ifndef KELOMIRA_CAMERA_SERVICES_SETUP_TABLES_H
#define KELOMIRA_CAMERA_SERVICES_SETUP_TABLES_H

#include <nlohmann/json.hpp>
#include <vector>

#include "services/CameraSetup.h"

namespace kelomira::camera {

// The "PtzPreset" and "PtzTour" tables, which are also the scenario's "presets" and "tours".
nlohmann::json PresetTableJson(const std::vector<Preset>& presets);
nlohmann::json TourTableJson(const std::vector<Tour>& tours);

}  // namespace kelomira::camera

#endif
