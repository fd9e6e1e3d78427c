#ifndef KELOMIRA_CAMERA_CAMERA_OPTIONS_H
#define KELOMIRA_CAMERA_CAMERA_OPTIONS_H

#include <string>

#include "ConnectionLimits.h"

namespace kelomira::camera {

struct CameraOptions {
    std::string listenAddress = "127.0.0.1";
    int port = 0;  // 0: any free port
    std::string user = "admin";
    std::string password;  // required; wiped once the salted key is derived
    std::string requestLogPath;
    std::string scenarioPath;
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
};

}  // namespace kelomira::camera

#endif
