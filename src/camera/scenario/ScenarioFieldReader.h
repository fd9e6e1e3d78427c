#ifndef KELOMIRA_CAMERA_SCENARIO_FIELD_READER_H
#define KELOMIRA_CAMERA_SCENARIO_FIELD_READER_H

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace kelomira::camera {

// The checks every part of a scenario reader shares: the first fault found names its field ("limits.zoomMax")
// in the caller's error text and ends the reading.
class ScenarioFieldReader {
public:
    explicit ScenarioFieldReader(std::string* error) : error_(error) {}

protected:
    // Always false, so that a check can return it.
    bool Fail(const std::string& field, const std::string& text);
    bool Object(const std::string& field, const nlohmann::json& value);
    // Refuses members of object that are not in keys; an empty field stands for the document itself.
    bool KnownKeys(const std::string& field, const nlohmann::json& object,
                   std::initializer_list<std::string_view> keys);

private:
    std::string* error_;
};

}  // namespace kelomira::camera

#endif
