#include "Scenario.h"

#include <fstream>
#include <sstream>

#include "services/SetupReader.h"

namespace kelomira::camera {

using nlohmann::json;

std::optional<Scenario> Scenario::Load(const std::string& path, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = "scenario " + path + ": cannot be read";
        return std::nullopt;
    }
    std::stringstream text;
    text << file.rdbuf();
    std::optional<Scenario> scenario = Parse(text.str(), error);
    if (!scenario) {
        *error = "scenario " + path + ": " + *error;
    }
    return scenario;
}

std::optional<Scenario> Scenario::Parse(const std::string& text, std::string* error) {
    Scenario scenario;
    try {
        scenario.document = json::parse(text);
    } catch (const json::exception& parseError) {  // also numbers out of range, not only syntax
        *error = std::string("not valid JSON: ") + parseError.what();
        return std::nullopt;
    }
    if (!scenario.document.is_object()) {
        *error = "must be a JSON object";
        return std::nullopt;
    }
    std::optional<PanoramaSettings> panorama = ReadPanoramaSettings(scenario.document, error);
    if (!panorama) {
        return std::nullopt;
    }
    scenario.panorama = std::move(*panorama);
    std::optional<SnapshotSettings> snapshot = ReadSnapshotSettings(scenario.document, error);
    if (!snapshot) {
        return std::nullopt;
    }
    scenario.snapshot = std::move(*snapshot);
    std::optional<onvif::FaceScenario> onvif = onvif::ReadFaceScenario(scenario.document, error);
    if (!onvif) {
        return std::nullopt;
    }
    scenario.onvif = *onvif;
    std::optional<CameraSetup> setup = ReadCameraSetup(scenario.document, error);
    if (!setup) {
        return std::nullopt;
    }
    scenario.setup = std::move(*setup);
    auto faults = scenario.document.find("faults");
    if (faults == scenario.document.end()) {
        return scenario;
    }
    if (!faults->is_object()) {
        *error = "\"faults\" must be an object of method names";
        return std::nullopt;
    }
    for (const auto& [method, entry] : faults->items()) {
        std::string faultError;
        std::optional<Fault> fault = Fault::FromJson(entry, &faultError);
        if (!fault) {
            *error = "fault for \"" + method + "\": " + faultError;
            return std::nullopt;
        }
        scenario.faults.emplace(method, *fault);
    }
    return scenario;
}

}  // namespace kelomira::camera
