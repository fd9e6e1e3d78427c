/*
 * Checks the shape of scenario objects for derived readers. A failed check passes its field path
 * and reason to Fail, which writes the text and returns the false that the check hands on.
 */
#include "scenario/ScenarioFieldReader.h"

#include <algorithm>

namespace kelomira::camera {

bool ScenarioFieldReader::Fail(const std::string& field, const std::string& text) {
    // Without an error string the check still fails, just silently.
    if (error_ != nullptr) {
        *error_ = field + ": " + text;
    }
    return false;
}

bool ScenarioFieldReader::Object(const std::string& field, const nlohmann::json& value) {
    return value.is_object() || Fail(field, "must be an object");
}

// Call Object first: on an array, items() would give the indices as keys.
bool ScenarioFieldReader::KnownKeys(const std::string& field, const nlohmann::json& object,
                                    std::initializer_list<std::string_view> keys) {
    for (const auto& [key, value] : object.items()) {
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
            std::string known;
            for (std::string_view name : keys) {
                known += (known.empty() ? "" : ", ") + std::string(name);
            }
            // Field "limits" with key "zoom" names "limits.zoom"; an empty field names just
            // "zoom", without a leading dot.
            return Fail(field.empty() ? key : field + "." + key, "unknown field (known: " + known + ")");
        }
    }
    return true;
}

}  // namespace kelomira::camera
