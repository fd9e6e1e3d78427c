/*
 * Reads and writes camera addresses and ONVIF cameras under fixed keys in whatever group or array
 * entry the QSettings object stands at. The list functions step through an array and hand each
 * entry to the single-camera functions, so both forms share one layout. Reading sends the stored
 * text through the parsers again, so a damaged entry is dropped instead of passed on.
 */
#include "SettingsAddress.h"

#include <QSettings>

namespace kelomira::viewer {

std::optional<CameraAddress> ReadSettingsAddress(const QSettings& settings) {
    QString ignored;
    const auto host = ParseCameraHost(settings.value("address").toString(), &ignored);
    const auto port = ParseCameraPort(settings.value("port").toString(), &ignored);
    if (!host || !port)
        return std::nullopt;
    return CameraAddress{*host, *port};
}

void WriteSettingsAddress(QSettings& settings, const CameraAddress& address) {
    settings.setValue("address", address.host);
    // A number goes in, and ReadSettingsAddress gets it back through toString, which suits a
    // stored number and stored text alike.
    settings.setValue("port", address.port);
}

std::optional<OnvifCameraSetup> ReadSettingsOnvifCamera(const QSettings& settings) {
    QString ignored;
    const QString text = settings.value("onvifUrl").toString();
    // Only a full URL: what the settings hold was written as one.
    const auto url = text.contains("://") ? OnvifUrlFromText(text, &ignored) : std::nullopt;
    if (!url)
        return std::nullopt;
    const QString user = settings.value("user").toString().trimmed();
    return OnvifCameraSetup{*url, user.isEmpty() ? QString("admin") : user,
                            settings.value("onvifSettings").toString()};
}

void WriteSettingsOnvifCamera(QSettings& settings, const OnvifCameraSetup& camera) {
    settings.setValue("onvifUrl", camera.url);
    settings.setValue("user", camera.user);
    if (!camera.settingsPath.isEmpty())
        settings.setValue("onvifSettings", camera.settingsPath);
}

QList<OnvifCameraSetup> ReadSettingsOnvifCameras(QSettings& settings, const QString& key, int most) {
    QList<OnvifCameraSetup> cameras;
    const int count = settings.beginReadArray(key);
    // The limit counts the cameras kept, not the entries seen: with most 2 and a second entry that
    // does not parse, entries 0 and 2 are returned.
    for (int k = 0; k < count && cameras.size() < most; ++k) {
        settings.setArrayIndex(k);
        if (const auto camera = ReadSettingsOnvifCamera(settings))
            cameras.append(*camera);
    }
    settings.endArray();
    return cameras;
}

void WriteSettingsOnvifCameras(QSettings& settings, const QString& key,
                               const QList<OnvifCameraSetup>& cameras) {
    // Without this, going from three cameras to one would leave the old second and third entries
    // in the store, and an old "onvifSettings" would show through where the new camera has none.
    settings.remove(key);
    settings.beginWriteArray(key, static_cast<int>(cameras.size()));
    for (int k = 0; k < cameras.size(); ++k) {
        settings.setArrayIndex(k);
        WriteSettingsOnvifCamera(settings, cameras[k]);
    }
    settings.endArray();
}

}  // namespace kelomira::viewer
