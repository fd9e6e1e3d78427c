#pragma once

#include "CameraAddress.h"
#include "OnvifCameraSetup.h"

#include <QList>
#include <QString>

#include <optional>

class QSettings;

namespace kelomira::viewer {

// A camera's address as the viewer's settings keep it, in the current group or array entry: its host under
// "address" and its port under "port". One that does not parse reads as absent.
std::optional<CameraAddress> ReadSettingsAddress(const QSettings& settings);
void WriteSettingsAddress(QSettings& settings, const CameraAddress& address);

// An ONVIF camera the same way: "onvifUrl", "user" and "onvifSettings". One whose URL does not parse reads
// as absent; an empty user as admin.
std::optional<OnvifCameraSetup> ReadSettingsOnvifCamera(const QSettings& settings);
void WriteSettingsOnvifCamera(QSettings& settings, const OnvifCameraSetup& camera);
// The ONVIF cameras of the settings array key, the first most of those that parse; and the array written
// anew.
QList<OnvifCameraSetup> ReadSettingsOnvifCameras(QSettings& settings, const QString& key, int most);
void WriteSettingsOnvifCameras(QSettings& settings, const QString& key,
                               const QList<OnvifCameraSetup>& cameras);

}  // namespace kelomira::viewer
