#ifndef KELOMIRA_CAMERA_ONVIF_BRIDGE_OPTIONS_H
#define KELOMIRA_CAMERA_ONVIF_BRIDGE_OPTIONS_H

#include <string>

#include "bridge/OnvifStartFailure.h"

namespace kelomira::camera {

// A bridge to a real camera over ONVIF instead of the simulated camera.
struct OnvifBridgeOptions {
    std::string url;           // the device service, such as http://192.0.2.7/onvif/device_service
    std::string user;          // the ONVIF account
    std::string password;      // wiped once handed on; never logged or written anywhere
    std::string settingsPath;  // the bridge settings file (JSON); empty for the defaults
    OnvifStartFailure* failure = nullptr;  // when set, a failed Start says there what kind of failure it was
};

}  // namespace kelomira::camera

#endif
