#pragma once

#include "CameraServer.h"

#include <memory>
#include <string>

// The simulated camera in this process on a free loopback port, as the tests start it.
class BenchCamera {
public:
    static constexpr const char* kPassword = "benchmark camera password";

    // Starts the camera with a scenario (JSON text; empty: the default camera), with its ONVIF face on a free
    // port when asked, or ends the program.
    explicit BenchCamera(const std::string& scenarioJson = {}, bool onvifFace = false);
    ~BenchCamera();
    BenchCamera(const BenchCamera&) = delete;
    BenchCamera& operator=(const BenchCamera&) = delete;

    int Port() const { return server_->Port(); }
    kelomira::camera::CameraServer& Server() { return *server_; }
    // A new login handle for this camera, or ends the program.
    int Login();
    // The JPEG file of the camera's current panorama; ends the program when it has none.
    std::string PanoramaJpeg();

private:
    std::string scenarioPath_;
    std::unique_ptr<kelomira::camera::CameraServer> server_;
};

// Ends the program with the message: a benchmark whose setup failed has nothing to measure.
[[noreturn]] void BenchSetupFailed(const std::string& message);
