#pragma once

#include "CameraServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// Starts a fresh simulated camera on a free loopback port for every test.
class CameraFixture : public ::testing::Test {
protected:
    static constexpr const char* kPassword = "correct horse battery staple";

    void SetUp() override;
    void TearDown() override;

    // Restarts the camera with the given scenario text (JSON), or the default camera for an empty text.
    void StartCamera(const std::string& scenarioJson, int lockoutAttempts = 5);

    kelomira::camera::CameraServer& Camera() { return *camera_; }
    int Port() const { return camera_->Port(); }

    // A loopback port that nothing listens on.
    static int UnusedPort();

private:
    std::unique_ptr<kelomira::camera::CameraServer> camera_;
    std::string scenarioPath_;
};
