#ifndef KELOMIRA_CAMERA_PANORAMA_PANORAMA_SETTINGS_H
#define KELOMIRA_CAMERA_PANORAMA_PANORAMA_SETTINGS_H

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "rpc/RpcErrors.h"

namespace kelomira::camera {

// How the camera's web server misbehaves when it serves the panorama. The faults combine: a status answers
// without the file; otherwise the body goes out chunked or with Content-Length, cut short and/or slowly.
struct PanoramaHttpFault {
    int status = 0;                            // 0: serve the file (200)
    bool chunked = false;                      // leave Content-Length out
    std::optional<std::size_t> cutAfterBytes;  // close the connection after this much of the body
    std::size_t bytesPerInterval = 0;          // 0: all at once
    int intervalMs = 0;
    std::optional<std::string> body;  // sent in place of the file's bytes; set by tests, not by scenarios
    // Announced in place of the body's own length, which still goes as it is; the connection then closes
    // where the body ends. Set by tests, not by scenarios, for lengths no test could send.
    std::optional<std::size_t> contentLength;
};

// The scenario's "panorama" section.
struct PanoramaSettings {
    int durationMs = 8000;  // one sweep from 0 to 100 %
    int width = 2400;
    int height = 600;
    bool readyAtStart = false;          // a panorama exists before any generation
    std::string urlExtension = ".jpg";  // ends the URL path getImageInfo answers
    std::optional<int> failAtProgress;  // from this progress on, the progress request fails
    int failCode = RpcInjectedFault;    // the error reply of a failing progress request
    std::string failMessage = "Injected fault";
    PanoramaHttpFault http;
};

// Reads scenario["panorama"] (the defaults without one); nullopt with *error naming the field, such as
// "panorama.http.status", when a value is missing, of the wrong type, out of range or unknown.
std::optional<PanoramaSettings> ReadPanoramaSettings(const nlohmann::json& scenario, std::string* error);

}  // namespace kelomira::camera

#endif
