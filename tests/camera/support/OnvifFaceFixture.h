// A simulated camera with its ONVIF face, and signed SOAP requests to it.
#ifndef KELOMIRA_TESTS_ONVIF_FACE_FIXTURE_H
#define KELOMIRA_TESTS_ONVIF_FACE_FIXTURE_H

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <memory>
#include <string>

#include "CameraTestSupport.h"
#include "onvif/SoapXml.h"
#include "onvif/WsSecurity.h"

namespace kelomira::testing {

class OnvifFaceFixture : public ::testing::Test {
protected:
    void SetUp() override { StartFace(Options()); }
    // What the camera starts with; a fixture may add to it.
    virtual camera::CameraOptions Options() { return TestCameraOptions(); }

    // Starts the camera of options with its face on a free port, in place of one started before.
    void StartFace(camera::CameraOptions options) {
        camera_.reset();
        CLIENT_Init();
        options.onvifPort = 0;
        options.lockoutAttempts = 3;
        camera_ = StartCamera(std::move(options));
        ASSERT_NE(camera_, nullptr);
    }

    httplib::Result Post(const std::string& envelope) {
        httplib::Client client("127.0.0.1", camera_->OnvifPort());
        return client.Post("/onvif/media_service", envelope, "application/soap+xml");
    }
    static std::string Signed(
        const std::string& body, const std::string& password = kTestPassword,
        std::chrono::system_clock::time_point created = std::chrono::system_clock::now()) {
        return camera::onvif::Envelope(camera::onvif::SecurityHeader(kTestUser, password, created), body);
    }
    static bool NotAuthorized(const httplib::Result& result) {
        return result && result->status == 400 && result->body.find("ter:NotAuthorized") != std::string::npos;
    }

    std::unique_ptr<camera::CameraServer> camera_;
};

}  // namespace kelomira::testing

#endif
