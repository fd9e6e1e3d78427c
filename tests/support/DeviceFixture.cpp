/*
 * Builds the client side on top of the running camera: codec directory, application handle, then
 * login. TearDown undoes these in reverse, while the camera still runs. SetUp leaves the service
 * registry alone, so a test that needs it calls InitRegistry or RestartCamera.
 */
#include "DeviceFixture.h"

#include "Morvane.h"
#include "device/ServiceRegistry.h"
#include "host/KeloMiraApp.h"
#include "platform/SharedLibrary.h"

void DeviceFixture::SetUp() {
    CameraFixture::SetUp();
    kelomira::SetModuleDirectoryForTesting(KELOMIRA_LIB_DIR);
    ASSERT_TRUE(kelomira::CKeloMiraApp::Instance().OnCreateHandle());
    Login();
}

void DeviceFixture::TearDown() {
    if (loginHandle_ > 0)
        CLIENT_Logout(loginHandle_);
    kelomira::CKeloMiraApp::Instance().OnReleaseHandle();
    kelomira::SetModuleDirectoryForTesting("");
    CameraFixture::TearDown();
}

void DeviceFixture::RestartCamera(const std::string& scenarioJson) {
    // Log out while the camera that knows this login is still up.
    if (loginHandle_ > 0)
        CLIENT_Logout(loginHandle_);
    loginHandle_ = 0;
    StartCamera(scenarioJson);
    Login();
    InitRegistry();
}

void DeviceFixture::Login() {
    int error = 0;
    loginHandle_ = CLIENT_LoginEx("127.0.0.1", Port(), "admin", kPassword, 0, nullptr, nullptr, 0, &error);
    ASSERT_GT(loginHandle_, 0) << CLIENT_ErrorText(error);
}

void DeviceFixture::InitRegistry() {
    ASSERT_TRUE(kelomira::CServiceRegistry::Instance().Init(loginHandle_));
}
