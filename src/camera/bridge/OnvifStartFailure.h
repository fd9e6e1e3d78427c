#ifndef KELOMIRA_CAMERA_BRIDGE_ONVIF_START_FAILURE_H
#define KELOMIRA_CAMERA_BRIDGE_ONVIF_START_FAILURE_H

namespace kelomira::camera {

// What kept a bridge from starting, for a host to say it in its own words.
enum class OnvifFailure {
    FailureNone,
    FailureLogin,        // the camera refused the user or the password
    FailureClock,        // it refused the log-in, and its clock is far off ours
    FailureNotPtz,       // an ONVIF camera, but one without pan, tilt and zoom
    FailureNoAnswer,     // nothing answered in time, or the connection broke off
    FailureRefused,      // the host is there but takes no connection on that port
    FailureUnknownName,  // the host name is not found
    FailureNotOnvif,     // something answered, but not as an ONVIF device service
    FailureSettings,     // the bridge settings file cannot be read or is wrong
    FailureOther,
};

struct OnvifStartFailure {
    OnvifFailure kind = OnvifFailure::FailureNone;
    long long clockOffsetSeconds = 0;  // the camera's clock less ours, as it told before the log-in
};

}  // namespace kelomira::camera

#endif
