/*
 * Joins the simulated services, the panorama and the drawn live picture into one camera. The RPC
 * methods are registered by the services and the panorama, while file requests go to the panorama
 * alone. Pictures are drawn from the fixed scene at the position the services report at that
 * moment.
 */
#include "backend/SimulatedCamera.h"

namespace kelomira::camera {

// The members are built in declaration order: panorama_ needs the ids of services_, and view_
// needs scene_. The setup is not moved from, because its limits and presets are read again after
// services_ is built.
SimulatedCamera::SimulatedCamera(CameraSetup setup, PanoramaSettings panorama,
                                 const SnapshotSettings& snapshot, std::string model,
                                 std::string serialNumber)
    : services_(setup),
      panorama_(panorama, services_.Ids().keloMiraControl, setup.limits, setup.presets),
      scene_{setup.limits, setup.presets, panorama.width, panorama.height},
      view_(snapshot.width, snapshot.height, scene_),
      model_(std::move(model)),
      serialNumber_(std::move(serialNumber)) {}

void SimulatedCamera::Register(RpcRouter& router) {
    services_.Register(router);
    panorama_.Register(router);
}

void SimulatedCamera::ServeFile(const std::string& path, httplib::Response& response) {
    panorama_.ServeFile(path, response);
}

std::function<RgbImage(std::chrono::system_clock::time_point)> SimulatedCamera::FrameRenderer(int width,
                                                                                              int height) {
    // The view is stored in the function itself, but `this` is only a pointer, so the camera must
    // outlive the function.
    return [this, view = LiveView(width, height, scene_)](std::chrono::system_clock::time_point time) {
        return view.Render(services_.PositionNow(), time);
    };
}

std::optional<std::string> SimulatedCamera::LivePicture(std::string* error) {
    std::optional<std::string> jpeg =
        view_.RenderJpeg(services_.PositionNow(), std::chrono::system_clock::now());
    if (!jpeg) {
        *error = "The picture could not be made";
    }
    return jpeg;
}

}  // namespace kelomira::camera
