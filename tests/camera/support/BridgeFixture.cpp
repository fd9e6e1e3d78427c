/*
 * Runs a simulated camera and a second camera server that reaches it over ONVIF, and sends
 * requests to the second one as a logged-in client. The device is started first, because a bridge
 * given no URL asks it for its port. The settings held in members are read when each server
 * starts, so a test changes them before that. Calls need the handle that a successful bridge start
 * leaves behind.
 */
#include "BridgeFixture.h"

namespace kelomira::testing {

using nlohmann::json;

void BridgeFixture::SetUp() {
    CLIENT_Init();
}

// The order matters: log out while the bridge can still answer, then stop the bridge before the
// device it talks to.
void BridgeFixture::TearDown() {
    if (handle_ > 0) {
        CLIENT_Logout(handle_);
    }
    bridge_.reset();
    device_.reset();
}

void BridgeFixture::StartDevice(const std::string& scenario) {
    camera::CameraOptions options = TestCameraOptions();
    options.password = kOnvifPassword;
    options.onvifPort = 0;
    options.onvifHttpDigest = faceHttpDigest_;
    options.rtspPort = deviceRtspPort_;
    options.requestLogPath = files_.File("device-requests.log").string();
    if (!scenario.empty()) {
        WriteFile(files_.File("scenario.json"), scenario);
        options.scenarioPath = files_.File("scenario.json").string();
    }
    device_ = StartCamera(std::move(options));
    ASSERT_NE(device_, nullptr);
}

std::string BridgeFixture::FaceUrl() const {
    return "http://127.0.0.1:" + std::to_string(device_->OnvifPort()) + "/onvif/device_service";
}

// False can also mean that the bridge started but the login failed; then *error is not filled by
// the login, a test failure is recorded and the bridge stays up until TearDown.
bool BridgeFixture::StartBridge(const std::string& settings, std::string deviceUrl, std::string* error) {
    camera::CameraOptions options = TestCameraOptions();
    options.requestLogPath = files_.File("bridge-requests.log").string();
    options.onvif.url = deviceUrl.empty() ? FaceUrl() : deviceUrl;
    options.onvif.user = kTestUser;
    options.onvif.password = bridgeOnvifPassword_;
    if (!settings.empty()) {
        WriteFile(files_.File("bridge.json"), settings);
        options.onvif.settingsPath = files_.File("bridge.json").string();
    }
    bridge_ = std::make_unique<camera::CameraServer>(std::move(options));
    std::string ignored;
    if (!bridge_->Start(error != nullptr ? error : &ignored)) {
        bridge_.reset();
        return false;
    }
    LoginResult login = Login(bridge_->Port());
    EXPECT_GT(login.handle, 0) << "error " << login.error;
    handle_ = login.handle;
    return handle_ > 0;
}

// For a method "a.b" this asks "a.factory.instance" and returns the object number, or 0 when the
// reply holds none.
uint32_t BridgeFixture::ObjectOf(const std::string& method) {
    const std::string service = method.substr(0, method.find('.'));
    RequestResult result =
        Request(handle_, R"({"method":")" + service + R"(.factory.instance","params":null})");
    // Parsing without exceptions turns bad text into a value that is no object, which ends as 0.
    json reply = json::parse(result.reply, nullptr, false);
    return reply.is_object() && reply["result"].is_number_unsigned() ? reply["result"].get<uint32_t>() : 0;
}

json BridgeFixture::Call(const std::string& method, const json& params) {
    json request = {{"object", ObjectOf(method)}, {"method", method}, {"params", params}};
    RequestResult result = Request(handle_, request.dump(), 64 * 1024);
    return WithoutId(result.reply);
}

int BridgeFixture::ErrorCode(const json& reply) {
    if (!reply.is_object() || !reply.contains("error")) {
        return 0;
    }
    // An error without a code gives -1, so it is not mistaken for success.
    return reply["error"].value("code", -1);
}

std::string BridgeFixture::ErrorMessage(const nlohmann::json& reply) {
    return reply.is_object() && reply.contains("error") ? reply["error"].value("message", "") : "";
}

}  // namespace kelomira::testing
