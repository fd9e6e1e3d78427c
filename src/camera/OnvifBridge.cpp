#include "OnvifBridge.h"

#include "LoginProof.h"

namespace kelomira::camera {

std::unique_ptr<CameraServer> StartOnvifBridge(OnvifBridgeRequest request, std::string* error) {
    CameraOptions options;
    options.listenAddress = request.listenAddress;
    options.port = request.port;
    options.user = request.user;
    options.password = request.password;
    options.onvif.url = request.onvifUrl;
    options.onvif.user = request.onvifUser;
    options.onvif.password = request.onvifPassword;
    options.onvif.settingsPath = request.settingsPath;
    morvane::proof::Wipe(request.password);
    morvane::proof::Wipe(request.onvifPassword);
    auto bridge = std::make_unique<CameraServer>(std::move(options));
    if (!bridge->Start(error)) {
        return nullptr;
    }
    return bridge;
}

}  // namespace kelomira::camera
