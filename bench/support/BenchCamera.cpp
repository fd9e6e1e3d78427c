/*
 * Runs a camera server inside the benchmark process and logs in to it through the client library,
 * which the constructor initialises before anything else. A scenario reaches the server through a
 * temporary file that lives as long as the camera. Failures end the program with exit code 2, so
 * callers need no error path.
 */
#include "BenchCamera.h"

#include "Morvane.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

void BenchSetupFailed(const std::string& message) {
    std::fprintf(stderr, "benchmark setup failed: %s\n", message.c_str());
    std::exit(2);
}

BenchCamera::BenchCamera(const std::string& scenarioJson, bool onvifFace) {
    CLIENT_Init();
    kelomira::camera::CameraOptions options;
    options.password = kPassword;
    options.keyIterations = 10000;  // the least the client accepts: log-ins stay quick
    if (onvifFace)
        options.onvifPort = 0;
    if (!scenarioJson.empty()) {
        // The process id keeps benchmark programs that run side by side apart; cameras of one
        // process get the same name.
        scenarioPath_ = (std::filesystem::temp_directory_path() /
                         ("kelomira-bench-scenario-" + std::to_string(getpid()) + ".json"))
                            .string();
        // The unnamed stream closes at the end of this statement, so the text is written out
        // before the server is given the path.
        std::ofstream(scenarioPath_) << scenarioJson;
        options.scenarioPath = scenarioPath_;
    }
    server_ = std::make_unique<kelomira::camera::CameraServer>(options);
    std::string error;
    if (!server_->Start(&error))
        BenchSetupFailed("the camera did not start: " + error);
}

BenchCamera::~BenchCamera() {
    // The server goes first, so its scenario file is not removed while it runs.
    server_.reset();
    if (!scenarioPath_.empty())
        std::filesystem::remove(scenarioPath_);
}

int BenchCamera::Login() {
    int error = 0;
    const int handle =
        CLIENT_LoginEx("127.0.0.1", Port(), "admin", kPassword, 0, nullptr, nullptr, 0, &error);
    if (handle <= 0)
        BenchSetupFailed(std::string("log-in failed: ") + CLIENT_ErrorText(error));
    return handle;
}

std::string BenchCamera::PanoramaJpeg() {
    const kelomira::camera::PanoramaFile file = server_->Panorama()->CurrentFile();
    if (!file.jpeg)
        BenchSetupFailed("the camera has no panorama");
    return *file.jpeg;
}
