#ifndef KELOMIRA_CAMERA_SCENARIO_H
#define KELOMIRA_CAMERA_SCENARIO_H

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "Faults.h"

namespace kelomira::camera {

// A scenario file: one JSON object. "faults" is read here; the rest stays available to the services.
struct Scenario {
    nlohmann::json document = nlohmann::json::object();
    std::map<std::string, Fault> faults;

    // nullopt with *error saying what is wrong (file, parse position, fault entry).
    static std::optional<Scenario> Load(const std::string& path, std::string* error);
    static std::optional<Scenario> Parse(const std::string& text, std::string* error);
};

}  // namespace kelomira::camera

#endif
