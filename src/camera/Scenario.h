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
#include "stream/StreamSettings.h"

namespace kelomira::camera {

// A scenario file: one JSON object with the camera's setup (services/SetupReader.h) and "faults". The whole
// document stays available to the services.
struct Scenario {
    nlohmann::json document = nlohmann::json::object();
    CameraSetup setup = CameraSetup::Default();
    std::map<std::string, Fault> faults;
    PanoramaSettings panorama;  // the "panorama" section: generation, picture and web server
    SnapshotSettings snapshot;  // the "snapshot" section: the live picture
    StreamSettings stream;      // the "stream" section: the RTSP stream
    onvif::FaceScenario onvif;  // the "onvif" section: how the ONVIF face plays its device

    // nullopt with *error saying what is wrong (file, parse position, the field or fault entry).
    static std::optional<Scenario> Load(const std::string& path, std::string* error);
    static std::optional<Scenario> Parse(const std::string& text, std::string* error);
};

// Writes the camera's presets and tours back into the scenario file it started from (--scenario-writable):
// the file is read again, its "presets" and "tours" replaced and the whole written to a temporary file beside
// it that is renamed over it. Its other members keep their values and their order.
class ScenarioPresetWriter {
public:
    explicit ScenarioPresetWriter(std::string path) : path_(std::move(path)) {}

    bool Write(const CameraSetup& setup, std::string* error) const;
    // Write, telling standard error of a failure once, and again only after a write that succeeded.
    void Keep(const CameraSetup& setup);

private:
    std::string path_;
    bool failing_ = false;
};

}  // namespace kelomira::camera

#endif
