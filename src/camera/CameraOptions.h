#ifndef KELOMIRA_CAMERA_CAMERA_OPTIONS_H
#define KELOMIRA_CAMERA_CAMERA_OPTIONS_H

#include <cstddef>
#include <string>

#include "bridge/OnvifBridgeOptions.h"
#include "http/ConnectionLimits.h"

namespace kelomira::camera {

struct CameraOptions {
    std::string listenAddress = "127.0.0.1";
    int port = 0;  // 0: any free port
    std::string user = "admin";
    std::string password;  // required; wiped once the salted key is derived
    std::string requestLogPath;
    // How many recent requests CameraServer::RequestLog() keeps in memory (at most 4096); the counts and the
    // file take every request whatever this is.
    std::size_t requestLogWindowEntries = 4096;
    std::string scenarioPath;
    std::string scenarioText;  // the scenario as JSON text, read when no scenarioPath is given
    // Each preset change is also written into the file at scenarioPath (the simulated camera only).
    bool scenarioWritable = false;
    int lockoutAttempts = 5;
    int lockoutSeconds = 60;
    int keyIterations = 100000;  // PBKDF2 iterations of the stored key
    // What the camera tells about itself at log-in.
    std::string model = "KeloMira Camera Simulator";
    std::string serialNumber = "KMS-0001";
    ConnectionLimits connections;
    // The ONVIF face of the simulated camera on its own port at listenAddress: -1 for none, 0 for any free
    // port.
    int onvifPort = -1;
    // The ONVIF face asks for HTTP Digest on every request as well.
    bool onvifHttpDigest = false;
    // The kinds of moves the ONVIF face offers (onvif::OnvifFaceSettings): a camera without some, for the
    // bridge's tests.
    bool onvifAbsoluteMoves = true;
    bool onvifRelativeMoves = true;
    bool onvifContinuousMoves = true;
    // The simulated camera's picture as H.264 over RTSP on its own port at listenAddress: -1 for none, 0 for
    // any free port.
    int rtspPort = -1;
    // With a url: the camera is a bridge to that ONVIF device; the scenario's camera sections do not apply.
    OnvifBridgeOptions onvif;
};

}  // namespace kelomira::camera

#endif
