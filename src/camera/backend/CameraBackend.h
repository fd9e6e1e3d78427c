#ifndef KELOMIRA_CAMERA_BACKEND_CAMERA_BACKEND_H
#define KELOMIRA_CAMERA_BACKEND_CAMERA_BACKEND_H

#include <optional>
#include <string>

#include "rpc/RpcRouter.h"

namespace httplib {
struct Response;
}

namespace kelomira::camera {

// What answers behind the camera's protocol face (log-in, sessions, the request router and the web server):
// the methods of "keloMiraControl", "configManager" and "ptz", the panorama files and the live picture.
// Either the simulated camera or a real camera reached some other way. Safe to use from several server
// threads at once.
class CameraBackend {
public:
    virtual ~CameraBackend() = default;

    // Before anything else; false with *error when the camera cannot serve.
    virtual bool Start(std::string* error) = 0;
    // The handlers keep a pointer to this object: it must outlive the router's use of them.
    virtual void Register(RpcRouter& router) = 0;
    // Answers a GET of path (other than the live picture): the panorama when path names it, else 404.
    virtual void ServeFile(const std::string& path, httplib::Response& response) = 0;
    // The live picture now, as a JPEG; nullopt with *error when there is none.
    virtual std::optional<std::string> LivePicture(std::string* error) = 0;
    // Ends slow work at once (transfers, sweeps, tours); the server calls it when it stops.
    virtual void Shutdown() = 0;

    // What the log-in's answer tells about the camera.
    virtual std::string Model() const = 0;
    virtual std::string SerialNumber() const = 0;
};

}  // namespace kelomira::camera

#endif
