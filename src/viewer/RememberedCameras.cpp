/*
 * Keeps two lists in QSettings, one for each kind of camera, and updates both the same way: load
 * the list, drop the entry the new camera replaces, put the new one first, cut the list to
 * kMaxCameras and write it back whole.
 */
#include "RememberedCameras.h"

#include "SettingsAddress.h"

#include <QSettings>

namespace kelomira::viewer {
namespace {

constexpr char kOnvifCamerasKey[] = "onvifCameras";

}  // namespace

QList<RememberedCamera> CRememberedCameras::Load() const {
    QSettings settings;
    QList<RememberedCamera> cameras;
    const int count = settings.beginReadArray("cameras");
    // The limit counts the cameras accepted, so an entry without a readable address is skipped and
    // takes no place.
    for (int k = 0; k < count && cameras.size() < kMaxCameras; ++k) {
        settings.setArrayIndex(k);
        if (const auto address = ReadSettingsAddress(settings))
            cameras.append({*address, settings.value("user").toString()});
    }
    settings.endArray();
    return cameras;
}

void CRememberedCameras::Remember(const RememberedCamera& camera) {
    QList<RememberedCamera> cameras = Load();
    // The user is not compared: the same address under another user replaces the older entry.
    cameras.removeIf([&](const RememberedCamera& known) { return known.address == camera.address; });
    cameras.prepend(camera);
    // With ten cameras known, an eleventh address pushes out the last, the one added longest ago.
    while (cameras.size() > kMaxCameras)
        cameras.removeLast();
    QSettings settings;
    // Writing an array replaces only the keys it sets, so anything left from the old entries has
    // to go first.
    settings.remove("cameras");
    settings.beginWriteArray("cameras", static_cast<int>(cameras.size()));
    for (int k = 0; k < cameras.size(); ++k) {
        settings.setArrayIndex(k);
        WriteSettingsAddress(settings, cameras[k].address);
        settings.setValue("user", cameras[k].user);
    }
    settings.endArray();
}

QList<OnvifCameraSetup> CRememberedCameras::LoadOnvif() const {
    QSettings settings;
    return ReadSettingsOnvifCameras(settings, kOnvifCamerasKey, kMaxCameras);
}

void CRememberedCameras::RememberOnvif(const OnvifCameraSetup& camera) {
    QList<OnvifCameraSetup> cameras = LoadOnvif();
    // The same URL with another user or settings file replaces the older entry.
    cameras.removeIf([&](const OnvifCameraSetup& known) { return known.url == camera.url; });
    cameras.prepend(camera);
    while (cameras.size() > kMaxCameras)
        cameras.removeLast();
    QSettings settings;
    WriteSettingsOnvifCameras(settings, kOnvifCamerasKey, cameras);
}

}  // namespace kelomira::viewer
