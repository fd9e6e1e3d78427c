#pragma once

#include "CameraServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// Starts a fresh simulated camera on a free loopback port for every test.
class CameraFixture : public ::testing::Test {
public:
    // A loopback port that nothing listens on.
    static int UnusedPort();

protected:
    static constexpr const char* kPassword = "correct horse battery staple";

    void SetUp() override;
    void TearDown() override;

    // Restarts the camera with the given scenario text (JSON), or the default camera for an empty text.
    void StartCamera(const std::string& scenarioJson, int lockoutAttempts = 5);

    // The params of the last request of method the camera logged; null when there was none.
    nlohmann::json LastParams(const char* method) {
        const auto log = Camera().RequestLog();
        for (auto entry = log.rbegin(); entry != log.rend(); ++entry)
            if (entry->method == method)
                return entry->params;
        return nullptr;
    }

    kelomira::camera::CameraServer& Camera() { return *camera_; }
    int Port() const { return camera_->Port(); }

private:
    void RemoveScenario();

    std::unique_ptr<kelomira::camera::CameraServer> camera_;
    std::string scenarioPath_;
};
