#pragma once

#include "CameraAddress.h"
#include "OnvifCameraSetup.h"

#include <QList>
#include <QString>

namespace kelomira::viewer {

struct RememberedCamera {
    CameraAddress address;
    QString user;
};

// The cameras the user added, newest first, in the viewer's QSettings: address, port and user, never a
// password.
class CRememberedCameras {
public:
    static constexpr int kMaxCameras = 10;

    QList<RememberedCamera> Load() const;
    // Puts the camera first, dropping an older entry for the same address.
    void Remember(const RememberedCamera& camera);

    // The ONVIF cameras, apart from ours so that an older viewer reads none as one of ours: URL, user and
    // settings file, never a password.
    QList<OnvifCameraSetup> LoadOnvif() const;
    // Puts the camera first, dropping an older entry for the same URL.
    void RememberOnvif(const OnvifCameraSetup& camera);
};

}  // namespace kelomira::viewer
