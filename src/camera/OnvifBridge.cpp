/*
 * Turns a bridge request into CameraServer options, starts the server and hands it back only if it
 * started. The overload with an error string runs the other one and keeps just its error text.
 */
#include "OnvifBridge.h"

#include "LoginProof.h"

namespace kelomira::camera {

std::unique_ptr<CameraServer> StartOnvifBridge(OnvifBridgeRequest request, std::string* error) {
    OnvifBridgeStart start = StartOnvifBridge(std::move(request));
    if (!start.bridge && error != nullptr) {
        *error = std::move(start.error);
    }
    return std::move(start.bridge);
}

OnvifBridgeStart StartOnvifBridge(OnvifBridgeRequest request) {
    OnvifBridgeStart start;
    OnvifStartFailure failure;
    CameraOptions options;
    options.listenAddress = request.listenAddress;
    options.port = request.port;
    options.user = request.user;
    options.password = request.password;
    options.onvif.url = request.onvifUrl;
    options.onvif.user = request.onvifUser;
    options.onvif.password = request.onvifPassword;
    options.onvif.settingsPath = request.settingsPath;
    options.onvif.failure = &failure;
    // The options hold their own copies by now, so wiping earlier would pass on blank passwords.
    morvane::proof::Wipe(request.password);
    morvane::proof::Wipe(request.onvifPassword);
    auto bridge = std::make_unique<CameraServer>(std::move(options));
    if (!bridge->Start(&start.error)) {
        start.failure = failure;
        // A failed start that set no kind becomes FailureOther, so a null bridge does not come
        // with FailureNone.
        if (start.failure.kind == OnvifFailure::FailureNone) {
            start.failure.kind = OnvifFailure::FailureOther;
        }
        return start;
    }
    start.bridge = std::move(bridge);
    start.error.clear();
    return start;
}

}  // namespace kelomira::camera
