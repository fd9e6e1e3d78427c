#ifndef KELOMIRA_CAMERA_SNAPSHOT_SNAPSHOT_SETTINGS_H
#define KELOMIRA_CAMERA_SNAPSHOT_SNAPSHOT_SETTINGS_H

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "snapshot/DigestAlgorithm.h"

namespace kelomira::camera {

// The scenario's "snapshot" section: the live picture's size and the digest algorithms the web server
// offers, in the order of its challenges.
struct SnapshotSettings {
    int width = 640;
    int height = 360;
    std::vector<DigestAlgorithm> algorithms = {DigestAlgorithm::Sha256, DigestAlgorithm::Md5};
};

// Reads scenario["snapshot"] (the defaults without one); nullopt with *error naming the field, such as
// "snapshot.width", when a value is missing, of the wrong type, out of range or unknown.
std::optional<SnapshotSettings> ReadSnapshotSettings(const nlohmann::json& scenario, std::string* error);

}  // namespace kelomira::camera

#endif
