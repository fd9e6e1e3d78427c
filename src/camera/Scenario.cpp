/*
 * Reads a scenario file into typed settings and writes changed presets and tours back to it. Load
 * reads the text and Parse hands the whole document to one section reader after another, stopping
 * at the first that fails, so a caller gets a complete scenario or none. In the other direction,
 * Keep calls Write and decides whether a failure is reported.
 */
#include "Scenario.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "CommandLine.h"
#include "services/SetupReader.h"
#include "services/SetupTables.h"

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
    // Parse knows nothing of the file, so the path is put in front of its message here.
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
    std::optional<StreamSettings> stream = ReadStreamSettings(scenario.document, error);
    if (!stream) {
        return std::nullopt;
    }
    scenario.stream = *stream;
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
    // The faults section is optional: without it the scenario is complete with an empty map.
    if (faults == scenario.document.end()) {
        return scenario;
    }
    if (!faults->is_object()) {
        *error = "\"faults\" must be an object of method names";
        return std::nullopt;
    }
    for (const auto& [method, entry] : faults->items()) {
        // Fault::FromJson reports into a string of its own, so that the method's name can be put
        // before its message.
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

bool ScenarioPresetWriter::Write(const CameraSetup& setup, std::string* error) const {
    // Through a link to the file itself, so that the rename leaves the link in place.
    std::error_code failure;
    const std::string target = std::filesystem::canonical(path_, failure).string();
    // The file is read afresh on each write, so edits made to its other members since the start
    // are kept.
    std::ifstream file(target, std::ios::binary);
    if (failure || !file) {
        *error = "scenario " + path_ + ": cannot be read";
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    // ordered_json keeps the members in the file's order.
    nlohmann::ordered_json document = nlohmann::ordered_json::parse(text.str(), nullptr, false);
    // Parsing with exceptions off yields a discarded value for bad syntax, which is no object
    // either, so this one test catches both cases before anything is written.
    if (!document.is_object()) {
        *error = "scenario " + path_ + ": is no JSON object any more";
        return false;
    }
    // Assigning to an existing key keeps its place in the file; a missing one is added at the end.
    document["presets"] = nlohmann::ordered_json(PresetTableJson(setup.presets));
    document["tours"] = nlohmann::ordered_json(TourTableJson(setup.tours));
    struct stat status {};
    // The new file takes over the old one's permissions. The mask drops the file type bits:
    // 0100640 becomes 0640. If stat fails, 0644 is used.
    const mode_t mode = stat(target.c_str(), &status) == 0 ? status.st_mode & 07777 : 0644;
    return WriteFileAtomically(
        target, document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n", error,
        mode);
}

// With the outcomes fail, fail, success, fail, the first and the last failure are printed. Nothing
// here locks failing_ or the file, so calls must not overlap.
void ScenarioPresetWriter::Keep(const CameraSetup& setup) {
    std::string error;
    if (Write(setup, &error)) {
        failing_ = false;
        return;
    }
    if (!failing_) {
        std::fprintf(stderr, "kelomira-camera: %s; the presets hold in memory until the camera stops\n",
                     error.c_str());
    }
    failing_ = true;
}

}  // namespace kelomira::camera
