/*
 * Runs a simulated camera for each test and cleans up after it. StartCamera does the real work: it
 * drops the running camera, writes the scenario text to a temporary file if there is one, and
 * starts a server with those options. SetUp uses it for the default camera, and a test may call it
 * again to swap cameras. The scenario file belongs to the fixture, which deletes it on the next
 * start or in TearDown.
 */
#include "CameraFixture.h"

#include "Morvane.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>

void CameraFixture::SetUp() {
    CLIENT_Init();  // tests also log in directly, as a host would
    StartCamera({});
}

void CameraFixture::StartCamera(const std::string& scenarioJson, int lockoutAttempts) {
    // The old camera goes before its scenario file does, so no running server loses the file it
    // was given.
    camera_.reset();
    RemoveScenario();
    kelomira::camera::CameraOptions options;
    options.password = kPassword;
    options.lockoutAttempts = lockoutAttempts;
    options.keyIterations =
        10000;  // the least the client accepts: keeps the many log-ins of a test run quick
    if (!scenarioJson.empty()) {
        // Process id and counter keep names apart between parallel test programs and between
        // restarts within one: process 4711 writes names ending in -4711-0.json, then
        // -4711-1.json.
        static std::atomic<int> serial{0};
        scenarioPath_ =
            (std::filesystem::temp_directory_path() /
             ("kelomira-scenario-" + std::to_string(getpid()) + "-" + std::to_string(serial++) + ".json"))
                .string();
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before the server is given its path.
        std::ofstream(scenarioPath_) << scenarioJson;
        options.scenarioPath = scenarioPath_;
    }
    camera_ = std::make_unique<kelomira::camera::CameraServer>(options);
    std::string error;
    ASSERT_TRUE(camera_->Start(&error)) << error;
}

void CameraFixture::TearDown() {
    camera_.reset();
    RemoveScenario();
}

void CameraFixture::RemoveScenario() {
    if (scenarioPath_.empty())
        return;
    // With an error code, remove reports a failure there instead of throwing, so a file already
    // gone does not break the clean-up.
    std::error_code ignored;
    std::filesystem::remove(scenarioPath_, ignored);
    scenarioPath_.clear();
}

int CameraFixture::UnusedPort() {
    // Bind a port and close it again: nothing listens there afterwards.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, which asks the system to pick a free one; getsockname then tells which
    // it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}
