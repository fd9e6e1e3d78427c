#pragma once

#include "CameraAddress.h"
#include "CameraServer.h"
#include "OnvifProblem.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace kelomira::viewer {

// A bridge to one ONVIF camera, run inside the viewer on loopback: the panel logs in to the bridge with an
// account made up at start and known only to this object, and the bridge speaks ONVIF to the camera.
class CBridgeCamera {
public:
    CBridgeCamera() = default;
    ~CBridgeCamera();
    CBridgeCamera(const CBridgeCamera&) = delete;
    CBridgeCamera& operator=(const CBridgeCamera&) = delete;

    // Connects to the camera, so it may take the camera's time-outs. password is wiped. false with *problem,
    // and with *plain (when given) saying it for the user.
    bool Start(const QString& onvifUrl, const QString& onvifUser, QByteArray& password,
               const QString& settings, QString* problem, OnvifProblem* plain = nullptr);
    int Port() const;
    QString Host() const { return "127.0.0.1"; }
    QString User() const { return "admin"; }
    const QByteArray& Password() const { return bridgePassword_; }
    // The ONVIF camera's own account, for its video.
    QString CameraUser() const { return cameraUser_; }
    const QByteArray& CameraPassword() const { return cameraPassword_; }
    const QString& OnvifUrl() const { return onvifUrl_; }

private:
    std::unique_ptr<camera::CameraServer> server_;
    QByteArray bridgePassword_;
    QString cameraUser_;
    QByteArray cameraPassword_;
    QString onvifUrl_;
};

// The camera an ONVIF URL names: its host and port, the scheme's default when the URL names none.
CameraAddress OnvifCameraAddress(const QString& onvifUrl);
// The same as a person writes it: the port only when it is not the scheme's default.
QString OnvifCameraAddressText(const QString& onvifUrl);

}  // namespace kelomira::viewer
