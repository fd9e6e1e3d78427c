#pragma once

#include "CameraFixture.h"
#include "DebugCapture.h"

#include <string>

// A fresh camera, the codec loaded as the module loads it, and a login, as the view has once attached.
class DeviceFixture : public CameraFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Restarts the camera with a scenario, logs in again and fetches the service ids.
    void RestartCamera(const std::string& scenarioJson);
    void Login();
    // Fetches the object ids of the camera's services into the registry.
    void InitRegistry();

    int loginHandle_ = 0;
    DebugCapture debug_;
};
