#ifndef KELOMIRA_CAMERA_BACKEND_SIMULATED_CAMERA_H
#define KELOMIRA_CAMERA_BACKEND_SIMULATED_CAMERA_H

#include <chrono>
#include <functional>

#include "backend/CameraBackend.h"
#include "panorama/PanoramaService.h"
#include "services/CameraServices.h"
#include "snapshot/LiveView.h"
#include "snapshot/SnapshotSettings.h"

namespace kelomira::camera {

// The simulated camera: its PTZ model with presets and tours, its panorama generation and files, and the
// live picture drawn from its scene.
class SimulatedCamera final : public CameraBackend {
public:
    SimulatedCamera(CameraSetup setup, PanoramaSettings panorama, const SnapshotSettings& snapshot,
                    std::string model, std::string serialNumber);

    bool Start(std::string*) override { return true; }
    void Register(RpcRouter& router) override;
    void ServeFile(const std::string& path, httplib::Response& response) override;
    std::optional<std::string> LivePicture(std::string* error) override;
    void Shutdown() override { panorama_.Shutdown(); }
    std::string Model() const override { return model_; }
    std::string SerialNumber() const override { return serialNumber_; }

    // Renders the live picture at width x height, at the camera's position of each moment it is called for;
    // it refers to this camera.
    std::function<RgbImage(std::chrono::system_clock::time_point)> FrameRenderer(int width, int height);

    CameraServices& Services() { return services_; }
    PanoramaService& Panorama() { return panorama_; }

private:
    CameraServices services_;
    PanoramaService panorama_;
    const LiveScene scene_;
    LiveView view_;
    const std::string model_;
    const std::string serialNumber_;
};

}  // namespace kelomira::camera

#endif
