#ifndef KELOMIRA_CAMERA_STREAM_STREAM_SETTINGS_H
#define KELOMIRA_CAMERA_STREAM_STREAM_SETTINGS_H

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace kelomira::camera {

// The scenario's "stream" section: the RTSP stream's picture size, frame rate and bit rate, and whether each
// frame carries its render time in blocks (stream/TimestampBlocks.h).
struct StreamSettings {
    int width = 640;
    int height = 360;
    int rate = 15;  // frames a second
    int bitrateKbps = 1000;
    bool timestampBlocks = false;
};

// Reads scenario["stream"] (the defaults without one); nullopt with *error naming the field, such as
// "stream.width", when a value is of the wrong type, out of range or unknown.
std::optional<StreamSettings> ReadStreamSettings(const nlohmann::json& scenario, std::string* error);

}  // namespace kelomira::camera

#endif
