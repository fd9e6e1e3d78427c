#ifndef KELOMIRA_CAMERA_PANORAMA_PANORAMA_HTTP_H
#define KELOMIRA_CAMERA_PANORAMA_PANORAMA_HTTP_H

#include <functional>
#include <memory>
#include <string>

#include "panorama/PanoramaSettings.h"

namespace httplib {
struct Response;
}

namespace kelomira::camera {

// Waits a number of milliseconds between slow pieces; false when the transfer is to end instead.
using PauseFunction = std::function<bool(int ms)>;

// Sends jpeg as image/jpeg the way fault says: an error status without the file, or the body with
// Content-Length or chunked, whole or cut off by closing the connection, at once or piece by piece.
void SendPanoramaFile(std::shared_ptr<const std::string> jpeg, const PanoramaHttpFault& fault,
                      PauseFunction pause, httplib::Response& response);

void SendNotFound(httplib::Response& response);

}  // namespace kelomira::camera

#endif
