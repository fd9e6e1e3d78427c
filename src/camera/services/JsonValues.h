#ifndef KELOMIRA_CAMERA_SERVICES_JSON_VALUES_H
#define KELOMIRA_CAMERA_SERVICES_JSON_VALUES_H

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

#include "services/PtzTypes.h"

namespace kelomira::camera {

// Checked reads of values that came from outside: nullopt unless the value has exactly the expected shape.

// A JSON integer (not 1.0) within int32.
std::optional<int32_t> ReadInt32(const nlohmann::json& value);
// Any JSON number that is finite.
std::optional<double> ReadFiniteNumber(const nlohmann::json& value);
// Exactly three finite numbers: pan, tilt, zoom. Not checked against any limits.
std::optional<PtzPosition> ReadPosition(const nlohmann::json& value);
// Exactly four int32 integers: left, top, right, bottom.
std::optional<PanoramaBox> ReadBox(const nlohmann::json& value);

nlohmann::json PositionJson(const PtzPosition& position);
nlohmann::json BoxJson(const PanoramaBox& box);

}  // namespace kelomira::camera

#endif
