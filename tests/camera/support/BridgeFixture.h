// A simulated camera with its ONVIF face, and a bridge in front of it that the tests log in to through the
// real stream-client library.
#ifndef KELOMIRA_TESTS_BRIDGE_FIXTURE_H
#define KELOMIRA_TESTS_BRIDGE_FIXTURE_H

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "CameraServer.h"
#include "CameraTestSupport.h"

namespace kelomira::testing {

// Waits until check holds, up to timeout.
template <typename Check>
bool Eventually(Check check, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!check()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

inline constexpr const char* kOnvifPassword = "the camera's own onvif password";

class BridgeFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The simulated camera, with its ONVIF face, from scenario text ("" for the default camera).
    void StartDevice(const std::string& scenario);
    // A bridge to deviceUrl (the device's face without one) with settings text ("" for none); false with
    // *error when it did not start.
    bool StartBridge(const std::string& settings, std::string deviceUrl = {}, std::string* error = nullptr);
    std::string FaceUrl() const;

    // Calls method on the bridge: the reply as JSON (the id removed), null when the library failed outright.
    nlohmann::json Call(const std::string& method, const nlohmann::json& params = nullptr);
    // The JSON-RPC error code of a reply, 0 without one.
    static int ErrorCode(const nlohmann::json& reply);
    // The message of an error reply, empty for any other.
    static std::string ErrorMessage(const nlohmann::json& reply);

    camera::CameraServer& Device() { return *device_; }
    camera::CameraServer& Bridge() { return *bridge_; }

    TempDir files_;
    bool faceHttpDigest_ = false;                       // for StartDevice
    int deviceRtspPort_ = -1;                           // for StartDevice: 0 for a stream on a free port
    std::string bridgeOnvifPassword_ = kOnvifPassword;  // for StartBridge

private:
    uint32_t ObjectOf(const std::string& method);

    std::unique_ptr<camera::CameraServer> device_;
    std::unique_ptr<camera::CameraServer> bridge_;
    int handle_ = 0;
};

}  // namespace kelomira::testing

#endif
