#ifndef KELOMIRA_CAMERA_ONVIF_BRIDGE_H
#define KELOMIRA_CAMERA_ONVIF_BRIDGE_H

#include <memory>
#include <string>

#include "CameraServer.h"
#include "bridge/OnvifStartFailure.h"

namespace kelomira::camera {

// What a host needs to run a bridge to an ONVIF camera in its own process.
struct OnvifBridgeRequest {
    std::string onvifUrl;  // the camera's device service, such as http://192.0.2.7/onvif/device_service
    std::string onvifUser = "admin";
    std::string onvifPassword;  // wiped here once handed on
    std::string settingsPath;   // the bridge settings file; empty for the defaults
    // The bridge's own account, which the module logs in to.
    std::string user = "admin";
    std::string password;  // wiped here once handed on
    std::string listenAddress = "127.0.0.1";
    int port = 0;  // 0: any free port; CameraServer::Port() tells which
};

// A bridge that speaks our protocol on listenAddress and ONVIF to the camera, started; null with *error
// saying why when it cannot (the camera unreachable, refusing the log-in, a bad settings file).
std::unique_ptr<CameraServer> StartOnvifBridge(OnvifBridgeRequest request, std::string* error);

// A bridge's start with what kind of failure it was, when it was one.
struct OnvifBridgeStart {
    std::unique_ptr<CameraServer> bridge;  // null when it did not start
    OnvifStartFailure failure;             // FailureNone when it started
    std::string error;                     // the technical account: the ONVIF fault, libcurl's words
};
OnvifBridgeStart StartOnvifBridge(OnvifBridgeRequest request);

}  // namespace kelomira::camera

#endif
